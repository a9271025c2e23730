// SPDX-License-Identifier: MIT
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

class QAction;
class QTimer;
class QWidget;

namespace zelo {

class Announcer;
class SerialControl;

inline constexpr int kClockPeriodMs = 1000;
inline constexpr int kNoticeHoldMs = 3000;

// The status clock `Timer1_Timer`: the time of day and the port number in
// the window caption once a second, and the menu items that follow the port
// state. A notice written with holdNotice stands until the next tick. Each
// tick also looks whether the open port's line is still there
// (SerialControl::watchLine) and, when it went away, shows "COM n getrennt".
class StatusClock
{
public:
    StatusClock(QWidget &window, QTimer &Timer1, SerialControl &MSComm1, QAction &MENUE_PORT,
                QAction &MENUE_OPEN, QAction &MENUE_CLOSE);

    void Timer1_Timer();
    void holdNotice(const QString &notice);

    // Where each notice is told as well, for an operator who hears it.
    void announceThrough(Announcer &announcer) { m_announcer = &announcer; }

    // "14:05:33 COM:1": the time in the locale's format for times of day,
    // with seconds and without a time zone.
    static QString clockCaption(const QTime &time, const QLocale &locale, int portNumber);

private:
    QWidget &m_window;
    QTimer &m_timer;
    SerialControl &m_port;
    QAction &m_menuPort;
    QAction &m_menuOpen;
    QAction &m_menuClose;
    Announcer *m_announcer = nullptr;
};

} // namespace zelo
