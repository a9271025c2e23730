// SPDX-License-Identifier: MIT
#pragma once

#include "serialcontrol.h"

#include <QByteArray>

// Sends `frame` as the transmit handler does: one stall budget, byte by
// byte; false at the first byte refused.
inline bool sendFrameOn(zelo::SerialControl &port, const QByteArray &frame)
{
    port.beginFrame();
    for (char byte : frame)
        if (!port.setOutput(QString(QChar(uchar(byte)))).ok())
            return false;
    return true;
}
