// SPDX-License-Identifier: MIT
#pragma once

#include "serialcontrol.h"

#include <QByteArray>

// Sends `frame` as the transmit handler does: one stall budget, byte by
// byte; what the first byte refused got, or done.
inline zelo::SerialResult sendFrameResult(zelo::SerialControl &port, const QByteArray &frame)
{
    port.beginFrame();
    for (char byte : frame) {
        const zelo::SerialResult sent = port.setOutput(QString(QChar(uchar(byte))));
        if (!sent.ok())
            return sent;
    }
    return zelo::SerialResult::done();
}

// The same; false at the first byte refused.
inline bool sendFrameOn(zelo::SerialControl &port, const QByteArray &frame)
{
    return sendFrameResult(port, frame).ok();
}
