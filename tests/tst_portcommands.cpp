// SPDX-License-Identifier: MIT
#include "windowfixture.h"

#include "standarderror.h"

#include "portlookup.h"
#include "statusclock.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zelo;

namespace {

// What stands behind the port number that "open" tries.
enum class Behind { Terminal, Nothing, PlainFile, TerminalRefusingParity };

} // namespace

// Registers Behind with Qt's meta-type system, so QTest::addColumn<Behind> and QFETCH can carry it
// as a column of the data-driven test below.
Q_DECLARE_METATYPE(Behind)

class TestPortCommands : public QObject
{
    Q_OBJECT

private slots:
    void clockCaption_data();
    void clockCaption();
    void openAndCloseFollowInMenusAtNextTick();
    void openOnMissingPortHoldsNoticeThenClockReturns();
    void failedOpeningSaysWhyOnStandardError_data();
    void failedOpeningSaysWhyOnStandardError();
    void openWhileOpenShowsNothing();
    void idleLineThatHangsUpClosesAtTheNextTick();
    void hangUpDuringANoticeLetsTheDeviceGoAtOnce();
    void closeWhileClosedShowsNothing();
    void endClosesThePortFirst();
    void endChosenAgainWhileEndingEndsOnce();
};

// Each row pairs a locale and a port number with the caption expected for 14:05:33. German and C
// give the 24-hour form, and the US locale gives 12-hour with seconds, so port 16 reads "2:05:33
// PM COM:16".
void TestPortCommands::clockCaption_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("caption");

    const QTime time(14, 5, 33);
    QTest::newRow("24-hour, port 1")
        << QLocale(QLocale::German, QLocale::Germany) << 1 << "14:05:33 COM:1";
    QTest::newRow("12-hour with seconds")
        << QLocale(QLocale::English, QLocale::UnitedStates) << 16 << "2:05:33 PM COM:16";
    QTest::newRow("C locale") << QLocale::c() << 3 << "14:05:33 COM:3";
}

// Calls the static StatusClock::clockCaption directly, so no window or timer is involved. The time
// passed must be the one the rows' captions were written for.
void TestPortCommands::clockCaption()
{
    QFETCH(QLocale, locale);
    QFETCH(int, port);
    QFETCH(QString, caption);
    QCOMPARE(StatusClock::clockCaption(QTime(14, 5, 33), locale, port), caption);
}

// Opening and closing do not touch the menus themselves; the menus follow when the status clock
// ticks. The first half drives that tick by hand. After closing, the test waits for a real Timer1
// timeout, which shows the running timer applies the same menu state.
void TestPortCommands::openAndCloseFollowInMenusAtNextTick()
{
    WindowFixture f;
    HAUPT &w = f.window;
    QVERIFY(f.openPort());
    QVERIFY(w.ui.MENUE_OPEN->isEnabled()); // not before the tick
    w.statusClock().Timer1_Timer();
    QVERIFY(!w.ui.MENUE_PORT->isEnabled());
    QVERIFY(!w.ui.MENUE_OPEN->isEnabled());
    QVERIFY(w.ui.MENUE_CLOSE->isEnabled());

    w.ui.MENUE_CLOSE->trigger();
    QVERIFY(!w.ui.MSComm1->PortOpen());
    QSignalSpy ticks(w.ui.Timer1, &QTimer::timeout);
    QVERIFY(ticks.wait(2000)); // the real timer, once a second
    QVERIFY(w.ui.MENUE_PORT->isEnabled());
    QVERIFY(w.ui.MENUE_OPEN->isEnabled());
    QVERIFY(!w.ui.MENUE_CLOSE->isEnabled());
}

// With nothing under port 3, opening fails. It shows the German notice in the caption instead of a
// message box and stretches Timer1 to kNoticeHoldMs so the notice stays. The next timeout restores
// the clock caption and kClockPeriodMs.
void TestPortCommands::openOnMissingPortHoldsNoticeThenClockReturns()
{
    WindowFixture f;
    HAUPT &w = f.window;
    QVERIFY(w.ui.MSComm1->setCommPort(3).ok());
    w.ui.MENUE_OPEN->trigger();

    QCOMPARE(w.windowTitle(), QStringLiteral("COM 3 kann nicht geöffnet werde"));
    QCOMPARE(w.ui.Timer1->interval(), kNoticeHoldMs);
    QVERIFY(!w.ui.MSComm1->PortOpen());
    // The failure reaches the user only through the caption: the fixture's box recorder stays
    // empty.
    QVERIFY(f.boxes.messages.empty());

    QSignalSpy ticks(w.ui.Timer1, &QTimer::timeout);
    // The wait allows one second beyond the hold, so a slightly late timeout still counts.
    QVERIFY(ticks.wait(kNoticeHoldMs + 1000));
    QVERIFY2(w.windowTitle().endsWith(" COM:3"), qPrintable(w.windowTitle()));
    QCOMPARE(w.ui.Timer1->interval(), kClockPeriodMs);
}

// An empty reason marks the one row whose port opens. Otherwise the reason is a fragment the
// single standard-error line must contain, e.g. "parity e" when the terminal drops even parity.
void TestPortCommands::failedOpeningSaysWhyOnStandardError_data()
{
    QTest::addColumn<Behind>("behind");
    QTest::addColumn<QString>("reason"); // empty: it opens

    QTest::newRow("terminal") << Behind::Terminal << "";
    QTest::newRow("nothing") << Behind::Nothing << "does not exist";
    QTest::newRow("plain file") << Behind::PlainFile << "is no serial device";
    QTest::newRow("parity the device drops") << Behind::TerminalRefusingParity << "parity e";
}

void TestPortCommands::failedOpeningSaysWhyOnStandardError()
{
    QFETCH(Behind, behind);
    QFETCH(QString, reason);

    WindowFixture f;
    HAUPT &w = f.window;
    const int number = 200; // /dev/ttyUSB199 does not exist here
    QTemporaryDir scratch;
    // The port directory must exist before the PlainFile row can place its link in it.
    QVERIFY(QDir().mkpath(portDirectory()));
    switch (behind) {
    case Behind::Terminal:
        QVERIFY(f.line.bindAs(number));
        break;
    case Behind::Nothing:
        break;
    case Behind::PlainFile:
        // An empty regular file, linked under the port number, makes the name resolve to something
        // that exists but is no serial device.
        QVERIFY(QFile(scratch.filePath("plain")).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(scratch.filePath("plain"), portLinkPath(number)));
        break;
    case Behind::TerminalRefusingParity:
        QVERIFY(f.line.bindAs(number));
        // Even parity is set before opening, so the opening itself asks the terminal for a mode it
        // drops.
        QVERIFY(w.ui.MSComm1->setSettings("2400,e,8,1").ok());
        break;
    }
    QVERIFY(w.ui.MSComm1->setCommPort(number).ok());
    // Read after setCommPort, so a successful opening can be shown to leave the caption as it was.
    const QString caption = w.windowTitle();

    // Capture starts just before the trigger, so only what opening writes is collected.
    StandardErrorCapture standardError;
    w.ui.MENUE_OPEN->trigger();
    const QStringList said = standardError.lines();

    // PortOpen must be true exactly when reason is empty, which ties each row's outcome to its own
    // column.
    QCOMPARE(w.ui.MSComm1->PortOpen(), reason.isEmpty());
    QVERIFY(f.boxes.messages.empty());
    if (reason.isEmpty()) {
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(said, QStringList());
    } else {
        QCOMPARE(w.windowTitle(), QStringLiteral("COM 200 kann nicht geöffnet werde"));
        QCOMPARE(said.size(), 1);
        // Both the port number and the reason must be on the one line, so a message naming another
        // port fails.
        QVERIFY2(said[0].contains("COM 200") && said[0].contains(reason), qPrintable(said[0]));
    }
}

// The far end goes away while the port stands open and idle: the next tick
// of the clock closes the port and says so, as a failed opening does, and
// the menus follow.
void TestPortCommands::idleLineThatHangsUpClosesAtTheNextTick()
{
    WindowFixture f;
    HAUPT &w = f.window;
    QVERIFY(f.openPort());
    // The manual tick proves the open state reached the menus first, so the later Open-enabled,
    // Close-disabled state comes from the hang-up.
    w.statusClock().Timer1_Timer();
    QVERIFY(w.ui.MENUE_CLOSE->isEnabled());
    // Read before hangUp because the expected standard-error line names this device path.
    const QString device = f.line.devicePath();

    StandardErrorCapture standardError;
    f.line.hangUp();
    QSignalSpy ticks(w.ui.Timer1, &QTimer::timeout);
    // Waits for the real timer, since the tick is what finds the hang-up and closes the port.
    QVERIFY(ticks.wait(kClockPeriodMs + 1000));

    QVERIFY(!w.ui.MSComm1->PortOpen());
    QCOMPARE(w.windowTitle(), QStringLiteral("COM 1 getrennt"));
    // Closing after a hang-up switches to the notice hold, as a failed opening does, so "COM 1
    // getrennt" stays up.
    QCOMPARE(w.ui.Timer1->interval(), kNoticeHoldMs);
    QCOMPARE(standardError.lines(),
             QStringList{QStringLiteral("zelo: COM 1 (%1) closed: the line hung up").arg(device)});
    QVERIFY(w.ui.MENUE_PORT->isEnabled());
    QVERIFY(w.ui.MENUE_OPEN->isEnabled());
    QVERIFY(!w.ui.MENUE_CLOSE->isEnabled());
    QVERIFY(f.boxes.messages.empty());

    // A line back under the port number opens at once.
    PseudoTerminal again;
    // A fresh pseudo-terminal takes number 1. Comparing device paths shows the port opened the new
    // device, not the hung-up one.
    QVERIFY(again.bindAs(1));
    w.ui.MENUE_OPEN->trigger();
    QVERIFY(w.ui.MSComm1->PortOpen());
    QCOMPARE(w.ui.MSComm1->devicePath(), again.devicePath());
}

// An adapter pulled out keeps its number while its device is held open: the
// port lets the device go while events run, before the clock's next tick,
// even while a notice holds that tick back. Caption and menus follow at the tick.
void TestPortCommands::hangUpDuringANoticeLetsTheDeviceGoAtOnce()
{
    WindowFixture f;
    HAUPT &w = f.window;
    QVERIFY(f.line.bindAs(1));
    const QString notice = QStringLiteral("immer zuerst Port öffnen");
    // A command on the closed port puts up a notice, which holds the next tick back for
    // kNoticeHoldMs. The hang-up below falls inside that hold.
    w.ui.Command_ZELO_TX->click(); // on the closed port
    QCOMPARE(w.windowTitle(), notice);
    w.ui.MENUE_OPEN->trigger();
    QVERIFY(w.ui.MSComm1->PortOpen());
    const QString device = f.line.devicePath();
    // Whether a lock is seen depends on the environment, so the release check below runs only when
    // one was.
    const bool locked = lockedByThisProcess(device);

    StandardErrorCapture standardError;
    // The spy exists before the hang-up, so any tick during the wait is counted.
    QSignalSpy ticks(w.ui.Timer1, &QTimer::timeout);
    f.line.hangUp();
    // QTRY runs events while polling. The port must close within the hold while the tick count
    // stays zero, so the close comes from event handling and not from the clock.
    QTRY_VERIFY_WITH_TIMEOUT(!w.ui.MSComm1->PortOpen(), kNoticeHoldMs);
    QCOMPARE(ticks.count(), 0);
    // The caption changes only at a tick, so the earlier notice is still shown.
    QCOMPARE(w.windowTitle(), notice);
    if (locked)
        QVERIFY(!lockedByThisProcess(device));

    // The held-back tick then brings the disconnect caption, the standard-error line and the menu
    // state.
    QVERIFY(ticks.wait(kNoticeHoldMs + 1000));
    QCOMPARE(w.windowTitle(), QStringLiteral("COM 1 getrennt"));
    QCOMPARE(standardError.lines(),
             QStringList{QStringLiteral("zelo: COM 1 (%1) closed: the line hung up").arg(device)});
    QVERIFY(w.ui.MENUE_OPEN->isEnabled());
    QVERIFY(!w.ui.MENUE_CLOSE->isEnabled());
}

// Opening an open port leaves both the caption and the clock period alone, so no notice is put up.
void TestPortCommands::openWhileOpenShowsNothing()
{
    WindowFixture f;
    QVERIFY(f.openPort());
    const QString caption = f.window.windowTitle();
    f.window.ui.MENUE_OPEN->trigger();
    QVERIFY(f.window.ui.MSComm1->PortOpen());
    QCOMPARE(f.window.windowTitle(), caption);
    QCOMPARE(f.window.ui.Timer1->interval(), kClockPeriodMs);
}

// Closing a closed port changes no caption and opens no box.
void TestPortCommands::closeWhileClosedShowsNothing()
{
    WindowFixture f;
    const QString caption = f.window.windowTitle();
    f.window.ui.MENUE_CLOSE->trigger();
    QVERIFY(!f.window.ui.MSComm1->PortOpen());
    QCOMPARE(f.window.windowTitle(), caption);
    QVERIFY(f.boxes.messages.empty());
}

// The fixture counts end requests in endRequests and records in portOpenAtEnd whether the port was
// still open at that moment. One request with the port already closed is required.
void TestPortCommands::endClosesThePortFirst()
{
    WindowFixture f;
    QVERIFY(f.openPort());
    f.window.ui.MENUE_END->trigger();
    QCOMPARE(f.endRequests, 1);
    QVERIFY(!f.portOpenAtEnd);
}

void TestPortCommands::endChosenAgainWhileEndingEndsOnce()
{
    WindowFixture f;
    QVERIFY(f.openPort());
    // "End" queued again and again; End's own event pass takes them.
    for (int i = 0; i < 100; ++i)
        QTimer::singleShot(0, f.window.ui.MENUE_END, &QAction::trigger);
    // Only this direct trigger runs End. The 100 zero-delay triggers queued above fire during
    // End's own event pass, and endRequests staying at 1 shows they are ignored.
    f.window.ui.MENUE_END->trigger();
    QCOMPARE(f.endRequests, 1);
    QVERIFY(!f.portOpenAtEnd);

    // Once it has returned, "End" ends again.
    f.window.ui.MENUE_END->trigger();
    // A trigger after End has returned counts again, so the guard against re-entry is lifted on
    // return.
    QCOMPARE(f.endRequests, 2);
}

// QTEST_MAIN supplies main and the application object. The .moc include is needed because this
// .cpp defines the Q_OBJECT class.
QTEST_MAIN(TestPortCommands)
#include "tst_portcommands.moc"
