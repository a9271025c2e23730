// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace zelo {

class Announcer;
class Dialogs;
class FrameRegister;
class Transmit;

// The "+" and "-" buttons over and under each byte field: step the field's
// value by one and send the frame at once.
class ByteStepping
{
public:
    ByteStepping(FrameRegister &frame, Transmit &transmit, Dialogs &boxes);

    void Command_PLUS_Click(qint16 Index);
    void Command_MINUS_Click(qint16 Index);

    // Where a stepped field tells its new value, for an operator who hears it.
    void announceThrough(Announcer &announcer) { m_announcer = &announcer; }

private:
    void step(int field, int direction);

    FrameRegister &m_frame;
    Transmit &m_transmit;
    Dialogs &m_boxes;
    Announcer *m_announcer = nullptr;
};

} // namespace zelo
