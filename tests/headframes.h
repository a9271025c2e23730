// SPDX-License-Identifier: MIT
#pragma once

#include "framecheck.h"

#include <QByteArray>
#include <QString>

// Frames for the virtual head's tests, and their hex text.

// A frame with its checksum, worked out here rather than by the code under test.
inline QByteArray frame(int address, int command1, int command2, int data1 = 0, int data2 = 0)
{
    QByteArray bytes;
    for (int b : {0xFF, address, command1, command2, data1, data2})
        bytes.append(char(b));
    bytes.append(char((address + command1 + command2 + data1 + data2) % 255));
    return bytes;
}

inline zelo::FrameBytes frameBytes(const QByteArray &bytes)
{
    zelo::FrameBytes out{};
    for (int i = 0; i < int(out.size()); ++i)
        out[std::size_t(i)] = std::uint8_t(bytes.at(i));
    return out;
}

inline QByteArray fromHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
