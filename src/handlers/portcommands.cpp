// SPDX-License-Identifier: MIT
#include "portcommands.h"

#include "announcer.h"
#include "portdirectory.h"
#include "serialcontrol.h"
#include "statusclock.h"

#include <QCoreApplication>

namespace zelo {

PortCommands::PortCommands(SerialControl &MSComm1, StatusClock &clock, EndProgram endProgram)
    : m_port(MSComm1), m_clock(clock), m_endProgram(std::move(endProgram))
{}

void PortCommands::MENUE_OPEN_Click()
{
    // The outcome is judged by reading the state back; the caption says no
    // more than that the port did not open, standard error says why.
    const SerialResult opened = m_port.setPortOpen(true);
    if (m_port.PortOpen()) {
        if (m_announcer)
            m_announcer->announce(portName(m_port.CommPort()) + QStringLiteral(" open"));
        return;
    }
    reportRefusal(opened);
    m_clock.holdNotice(portName(m_port.CommPort()) + QStringLiteral(" kann nicht geöffnet werde"));
}

void PortCommands::MENUE_CLOSE_Click()
{
    const bool wasOpen = m_port.PortOpen();
    ignoreRefusal(m_port.setPortOpen(false));
    if (wasOpen && !m_port.PortOpen() && m_announcer)
        m_announcer->announce(portName(m_port.CommPort()) + QStringLiteral(" closed"));
}

void PortCommands::MENUE_END_Click()
{
    // "End" taken again in the pass below: the program is ending already,
    // and ending it from inside would only stack up. Any other click taken
    // there runs as usual and finds the port closed.
    if (m_ending)
        return;
    m_ending = true;
    MENUE_CLOSE_Click();
    QCoreApplication::processEvents();
    m_endProgram();
    m_ending = false;
}

} // namespace zelo
