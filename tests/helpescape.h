// SPDX-License-Identifier: MIT
#pragma once

#include "hilfe1.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

// Presses Escape in the help window once it is open and at the keyboard:
// for the window the "?" menu opens, which runs its own loop until it is
// closed. Should Escape not close it, it is closed after 30 s, so that a
// failure never hangs the run.
class EscapeInHelpWindow
{
public:
    EscapeInHelpWindow()
    {
        m_presser.setInterval(20);
        QObject::connect(&m_presser, &QTimer::timeout, [this] {
            zelo::HILFE1 *help = zelo::HILFE1::instance();
            if (pressed || !help || QApplication::focusWidget() != help)
                return;
            pressed = true;
            QTest::keyClick(help, Qt::Key_Escape);
        });
        m_presser.start();
        QTimer::singleShot(30000, &m_presser, [this] {
            if (zelo::HILFE1 *stuck = zelo::HILFE1::instance()) {
                rescued = true;
                stuck->close();
            }
        });
    }

    bool pressed = false;
    bool rescued = false;

private:
    QTimer m_presser;
};
