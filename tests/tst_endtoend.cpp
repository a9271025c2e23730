// SPDX-License-Identifier: MIT
// The controller's main window against the virtual camera head: real
// clicks, real bytes through a pseudo-terminal, and the head's own account
// of every frame it received.

#include "headlesslines.h"
#include "windowfixture.h"

#include "logbox.h"
#include "portlookup.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <vector>

using namespace zelo;

namespace {

// A single limit, in milliseconds, for waiting on head events, for stopping the head process, and
// for the search for a reused terminal.
constexpr int kWaitMs = 5000;

// The virtual head in headless mode, bound as COM <portNumber> in the
// fixture's port directory.
class VirtualHead
{
public:
    // Starts the simulator in headless mode, bound to the given COM number.
    explicit VirtualHead(int portNumber = 1)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(ZELO_CAMSIM_PROGRAM),
                        {"--headless", "--port", QString::number(portNumber)});
    }
    // Stops the head only if it is still running, so tests that already called end() or kill() are
    // left as they are.
    ~VirtualHead()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(kWaitMs);
        }
    }

    QJsonObject next(const QString &event) { return nextEvent(m_process, event, kWaitMs); }

    // terminate() sends SIGTERM on Unix, which lets the head tidy up, unlike kill() below.
    void end()
    {
        m_process.terminate();
        m_process.waitForFinished(kWaitMs);
    }

    // SIGKILL: no chance to tidy up after itself.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

private:
    QProcess m_process;
};

// Members are built in declaration order, and the constructor body runs after all of them. The
// head therefore binds inside the temporary home, and the window exists before Form_Load.
struct HeadFixture {
    HeadFixture()
    {
        // Waits for the head's "ready" event before the window opens the port, so the port exists
        // by the time it is opened.
        ready = head.next("ready");
        window.Form_Load();
        window.portCommands().MENUE_OPEN_Click();
    }

    TemporaryConfigHome home; // before the head, so it binds in here
    VirtualHead head;
    QJsonObject ready;
    // Collects the message boxes the window shows and supplies queued answers to its prompts.
    BoxAnswers boxes;
    HAUPT window{[] {}, &boxes};
};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void directionsReachTheHead();
    void presetsSetAndCalled();
    void typedWrongChecksumIsReplaced();
    void headEndedWhileOpen();
    void killedHeadLeavesNoWayIntoATerminal();
};

void TestEndToEnd::directionsReachTheHead()
{
    HeadFixture f;
    // With no port number given, the head binds as COM 1.
    QCOMPARE(f.ready.value("port").toInt(), 1);
    QVERIFY(f.window.ui.MSComm1->PortOpen());

    // The slider value 20 reaches the head as tilt speed 0x14, the sixth byte of the frame.
    f.window.ui.HScroll_SPEED_V->setValue(20);
    f.window.ui.Command1_ZELO[3]->click(); // UP
    QJsonObject frame = f.head.next("frame");
    QCOMPARE(frame.value("bytes").toString(), QStringLiteral("FF 01 00 08 00 14 1D"));
    QCOMPARE(frame.value("verdict").toString(), QStringLiteral("accepted"));
    QCOMPARE(frame.value("command").toString(), QStringLiteral("up"));
    QCOMPARE(frame.value("tiltSpeed").toInt(), 0x14);
    QCOMPARE(frame.value("state").toObject().value("tiltDirection").toInt(), 1);

    f.window.ui.Command1_ZELO[0]->click(); // stop
    frame = f.head.next("frame");
    QCOMPARE(frame.value("command").toString(), QStringLiteral("stop"));
    QCOMPARE(frame.value("verdict").toString(), QStringLiteral("accepted"));
    QCOMPARE(frame.value("state").toObject().value("moving").toBool(), false);

    f.window.ui.HScroll_SPEED_H->setValue(100);
    f.window.ui.Command1_ZELO[1]->click(); // left
    frame = f.head.next("frame");
    QCOMPARE(frame.value("command").toString(), QStringLiteral("left"));
    QCOMPARE(frame.value("panSpeed").toInt(), 100);
    QCOMPARE(frame.value("state").toObject().value("panDirection").toInt(), -1);
    // None of the three commands may raise a message box.
    QVERIFY(f.boxes.messages.empty());
}

void TestEndToEnd::presetsSetAndCalled()
{
    HeadFixture f;
    // Command1_ZELO[9] and Command_PLUS[5] send the same command for presets 0 and 1. After both,
    // the head reports two presets stored.
    f.window.ui.Command1_ZELO[9]->click(); // Set P, preset 0
    QJsonObject frame = f.head.next("frame");
    QCOMPARE(frame.value("command").toString(), QStringLiteral("setPreset"));
    QCOMPARE(frame.value("preset").toInt(), 0);

    f.window.ui.Command_PLUS[5]->click(); // the same command for preset 1
    frame = f.head.next("frame");
    QCOMPARE(frame.value("command").toString(), QStringLiteral("setPreset"));
    QCOMPARE(frame.value("preset").toInt(), 1);
    QCOMPARE(frame.value("verdict").toString(), QStringLiteral("accepted"));
    QCOMPARE(frame.value("state").toObject().value("presets").toInt(), 2);

    f.window.ui.Command1_ZELO[10]->click(); // Call P, preset 0
    frame = f.head.next("frame");
    QCOMPARE(frame.value("command").toString(), QStringLiteral("callPreset"));
    QCOMPARE(frame.value("preset").toInt(), 0);
    QCOMPARE(frame.value("verdict").toString(), QStringLiteral("accepted"));
}

void TestEndToEnd::typedWrongChecksumIsReplaced()
{
    HeadFixture f;
    // Every byte is typed except the last, which is deliberately wrong. The window sends 1D in its
    // place and writes 1D back into the seventh box.
    const QStringList typed{"FF", "01", "00", "08", "00", "14", "99"};
    for (int i = 0; i < 7; ++i)
        f.window.ui.Text_B0[i]->setText(typed[i]);
    f.window.ui.Command_ZELO_TX->click();
    const QJsonObject frame = f.head.next("frame");
    QCOMPARE(frame.value("bytes").toString(), QStringLiteral("FF 01 00 08 00 14 1D"));
    QCOMPARE(frame.value("verdict").toString(), QStringLiteral("accepted"));
    QCOMPARE(f.window.ui.Text_B0[6]->text(), QStringLiteral("1D"));
}

void TestEndToEnd::headEndedWhileOpen()
{
    HeadFixture f;
    f.window.ui.Command1_ZELO[5]->click(); // Z+
    QCOMPARE(f.head.next("frame").value("command").toString(), QStringLiteral("zoomIn"));

    // After the head is terminated, the next click has no reader at the far end. The write fails,
    // the port closes, and the title still names COM 1.
    f.head.end();
    f.window.ui.Command1_ZELO[6]->click(); // Z- into a line with nobody at the far end

    QVERIFY(!f.window.ui.MSComm1->PortOpen());
    QVERIFY2(f.window.windowTitle().contains("COM 1"), qPrintable(f.window.windowTitle()));
    const QString log = f.window.ui.Text1->text();
    // The log must end with the write failure, possibly followed by a "; …" detail, and then CR
    // LF.
    QVERIFY2(
        log.contains(QRegularExpression("write failed: [^,]+, frame cut short(; [^,]+)?\r\n$")),
        qPrintable(log));

    // The program carries on: the next send takes the closed-port path.
    f.window.ui.Command_ZELO_TX->click();
    // Once the port has closed, a send only raises the "Port not open" box.
    QCOMPARE(f.boxes.messages.back().text, QStringLiteral("Port not open"));
}

void TestEndToEnd::killedHeadLeavesNoWayIntoATerminal()
{
    // A private config home, so the link at portLinkPath(7) is created under a temporary
    // directory.
    TemporaryConfigHome home;
    VirtualHead head(7);
    const QString device = head.next("ready").value("device").toString();
    QVERIFY(!device.isEmpty());
    // SIGKILL gives the head no chance to remove its port link, so a stale symlink stays behind
    // pointing at a freed terminal.
    head.kill();
    QVERIFY(QFileInfo(portLinkPath(7)).isSymLink()); // left behind

    // The kernel hands the freed terminal number to a later terminal; keep
    // the ones that got another number, so each try takes a new one.
    std::vector<std::unique_ptr<PseudoTerminal>> terminals;
    // Opens pseudo-terminals until one receives the dead head's device path, within kWaitMs. Every
    // terminal is kept open so the next one cannot reuse the same number.
    PseudoTerminal *foreign = nullptr;
    QElapsedTimer clock;
    clock.start();
    while (!foreign && clock.elapsed() < kWaitMs) {
        terminals.push_back(std::make_unique<PseudoTerminal>());
        QVERIFY(terminals.back()->isValid());
        if (terminals.back()->devicePath() == device)
            foreign = terminals.back().get();
        else
            QTest::qWait(50);
    }
    // If no terminal receives that path in time, the rest of the case cannot be set up, so it is
    // skipped.
    if (!foreign)
        QSKIP("another program took the freed terminal number first");

    BoxAnswers boxes;
    HAUPT window{[] {}, &boxes};
    window.Form_Load();
    // Queues "7" as the answer to the port-number prompt that MENUE_PORT triggers.
    boxes.answers.push_back(QStringLiteral("7"));
    window.ui.MENUE_PORT->trigger();
    QCOMPARE(window.ui.MSComm1->CommPort(), 7);
    // The stale link now leads to a terminal the head does not own, and opening through it must
    // fail.
    window.ui.MENUE_OPEN->trigger();
    QVERIFY(!window.ui.MSComm1->PortOpen());
    QCOMPARE(window.windowTitle(), QStringLiteral("COM 7 kann nicht geöffnet werde"));

    window.ui.Command_ZELO_TX->click();
    QCOMPARE(boxes.messages.back().text, QStringLiteral("Port not open"));
    // Nothing may reach the foreign terminal within 500 ms.
    QCOMPARE(foreign->drain(500), QByteArray());
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
