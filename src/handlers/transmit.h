// SPDX-License-Identifier: MIT
#pragma once

#include "frameregister.h"

namespace zelo {

class Dialogs;
class LogBox;
class SerialControl;
class StatusClock;

// Transmit, the "TX" button: checks the frame, computes the checksum into
// field 6, writes the seven bytes one by one to the port and logs the line.
// The presets and the steppers send through it too.
class Transmit
{
public:
    Transmit(FrameRegister &frame, LogBox &Text1, SerialControl &MSComm1, StatusClock &clock,
             Dialogs &boxes);

    void Command_ZELO_TX_Click();

private:
    FrameRegister &m_frame;
    LogBox &m_log;
    SerialControl &m_port;
    StatusClock &m_clock;
    Dialogs &m_boxes;
};

} // namespace zelo
