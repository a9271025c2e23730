// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A broken property is a finding like a crash: say which one and stop, so
// libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition, input)                                                               \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property broken at %s:%d: %s\n  input: %s\n", __FILE__,          \
                         __LINE__, #condition, QString(input).toUtf8().constData());               \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
