// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

class QWidget;

namespace zelo {

class FrameRegister;
class Transmit;

// The "+" and "-" buttons over and under each byte field: step the field's
// value by one and send the frame at once.
class ByteStepping
{
public:
    ByteStepping(FrameRegister &frame, Transmit &transmit, QWidget *window);

    void Command_PLUS_Click(qint16 Index);
    void Command_MINUS_Click(qint16 Index);

private:
    void step(int field, int direction);

    FrameRegister &m_frame;
    Transmit &m_transmit;
    QWidget *m_window;
};

} // namespace zelo
