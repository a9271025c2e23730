// SPDX-License-Identifier: MIT
#pragma once

#include "frameregister.h"

namespace zelo {

class Announcer;
class Dialogs;
class LogBox;
class SerialControl;
class StatusClock;

// How many sends may stand nested on the stack. A send ends with a pass of
// pending events, and a click taken there sends nested inside it: that one
// level is the nesting an ordinary click meets. A burst of clicks queued
// faster than the line carries them would otherwise nest a send per click
// until the stack runs out.
inline constexpr int kDeepestNesting = 2;

// Transmit, the "TX" button: checks the frame, computes the checksum into
// field 6, writes the seven bytes one by one to the port and logs the line.
// The presets and the steppers send through it too.
class Transmit
{
public:
    Transmit(FrameRegister &frame, LogBox &Text1, SerialControl &MSComm1, StatusClock &clock,
             Dialogs &boxes);

    void Command_ZELO_TX_Click();

    // Where each send tells its log line, for an operator who hears it.
    void announceThrough(Announcer &announcer) { m_announcer = &announcer; }

    // The most sends that have stood nested at once so far.
    int deepestNesting() const { return m_deepest; }

private:
    FrameRegister &m_frame;
    LogBox &m_log;
    SerialControl &m_port;
    StatusClock &m_clock;
    Dialogs &m_boxes;
    Announcer *m_announcer = nullptr;
    int m_depth = 0;
    int m_deepest = 0;
};

} // namespace zelo
