// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace zelo {

class Announcer;
class SerialControl;
class StatusClock;

// "open", "close" and "End" from the menu bar.
class PortCommands
{
public:
    using EndProgram = std::function<void()>;

    PortCommands(SerialControl &MSComm1, StatusClock &clock, EndProgram endProgram);

    void MENUE_OPEN_Click();
    void MENUE_CLOSE_Click();
    void MENUE_END_Click();

    // Where a port that opens or closes is told, for an operator who hears it.
    void announceThrough(Announcer &announcer) { m_announcer = &announcer; }

private:
    SerialControl &m_port;
    StatusClock &m_clock;
    EndProgram m_endProgram;
    Announcer *m_announcer = nullptr;
    bool m_ending = false;
};

} // namespace zelo
