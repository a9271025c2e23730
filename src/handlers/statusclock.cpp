// SPDX-License-Identifier: MIT
#include "statusclock.h"

#include "announcer.h"
#include "portdirectory.h"
#include "serialcontrol.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

namespace zelo {

namespace {

// The locale's long time format carries seconds but also the time zone ("t");
// the caption shows the time of day alone.
QString timeOfDayFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

StatusClock::StatusClock(QWidget &window, QTimer &Timer1, SerialControl &MSComm1,
                         QAction &MENUE_PORT, QAction &MENUE_OPEN, QAction &MENUE_CLOSE)
    : m_window(window), m_timer(Timer1), m_port(MSComm1), m_menuPort(MENUE_PORT),
      m_menuOpen(MENUE_OPEN), m_menuClose(MENUE_CLOSE)
{}

QString StatusClock::clockCaption(const QTime &time, const QLocale &locale, int portNumber)
{
    return locale.toString(time, timeOfDayFormat(locale)) + QStringLiteral(" COM:") +
           QString::number(portNumber);
}

void StatusClock::Timer1_Timer()
{
    // A line that went away while idle closes its port here, within a tick,
    // with a notice as for a port that does not open.
    const SerialResult line = m_port.watchLine();
    if (line.ok()) {
        m_window.setWindowTitle(
            clockCaption(QTime::currentTime(), QLocale::system(), m_port.CommPort()));
        m_timer.setInterval(kClockPeriodMs);
    } else {
        reportRefusal(line);
        holdNotice(portName(m_port.CommPort()) + QStringLiteral(" getrennt"));
    }
    const bool open = m_port.PortOpen();
    m_menuPort.setEnabled(!open);
    m_menuOpen.setEnabled(!open);
    m_menuClose.setEnabled(open);
}

void StatusClock::holdNotice(const QString &notice)
{
    // Setting the period restarts the wait, so the notice stands three seconds.
    m_timer.setInterval(kNoticeHoldMs);
    m_window.setWindowTitle(notice);
    if (m_announcer)
        m_announcer->announce(notice);
}

} // namespace zelo
