// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace zelo {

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

private:
    SerialControl &m_port;
    StatusClock &m_clock;
    EndProgram m_endProgram;
    bool m_ending = false;
};

} // namespace zelo
