// SPDX-License-Identifier: MIT
#include "windowsystem.h"

#include <QProcessEnvironment>
#include <QTest>

class TestWindowSystem : public QObject
{
    Q_OBJECT

private slots:
    void waylandSessionsRunThroughX11_data();
    void waylandSessionsRunThroughX11();
};

// Each row gives variables as NAME=value and whether prefersXWayland should choose X11. The rows
// show that a Wayland sign (WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland) together with DISPLAY
// means X11, unless QT_QPA_PLATFORM names a platform.
void TestWindowSystem::waylandSessionsRunThroughX11_data()
{
    QTest::addColumn<QStringList>("variables"); // NAME=value
    QTest::addColumn<bool>("throughX11");

    QTest::newRow("Wayland display and X display")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << true;
    QTest::newRow("Wayland session and X display")
        << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:0"} << true;
    QTest::newRow("X11 session") << QStringList{"XDG_SESSION_TYPE=x11", "DISPLAY=:0"} << false;
    QTest::newRow("no X display") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << false;
    QTest::newRow("platform chosen by the user")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"}
        << false;
    // An empty QT_QPA_PLATFORM must be treated like an unset one, so this row expects the same
    // answer as the first row.
    QTest::newRow("empty platform is no choice")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM="} << true;
}

void TestWindowSystem::waylandSessionsRunThroughX11()
{
    QFETCH(QStringList, variables);
    QFETCH(bool, throughX11);
    // The environment starts empty rather than as the process's own, so variables on the test
    // machine cannot change the result.
    QProcessEnvironment environment;
    // section('=', 0, 0) takes the name and section('=', 1) takes everything after the first '=',
    // so "QT_QPA_PLATFORM=" inserts an empty value instead of being skipped.
    for (const QString &variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QCOMPARE(zelo::prefersXWayland(environment), throughX11);
}

QTEST_GUILESS_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
