// SPDX-License-Identifier: MIT
#pragma once

#include "framerecord.h"

#include <QJsonObject>
#include <QObject>

#include <cstdio>

namespace zelo::camsim {
class HeadController;

// The face without a window: one JSON object per line on standard output,
// flushed at once, for scripts and tests. The keys are listed in the source.
class HeadlessPrinter : public QObject
{
    Q_OBJECT

public:
    explicit HeadlessPrinter(const HeadController &controller, std::FILE *out = stdout,
                             QObject *parent = nullptr);

    void printReady(int portNumber, const QString &devicePath, const QString &linkPath);

public slots:
    void printFrame(const zelo::camsim::FrameRecord &record);
    void printPeer(bool present);

private:
    void print(const char *event, const QJsonObject &object);
    QJsonObject state() const;
    QJsonObject counters() const;

    const HeadController &m_controller;
    std::FILE *m_out;
};

} // namespace zelo::camsim
