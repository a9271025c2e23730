// SPDX-License-Identifier: MIT
// A port on a serial device server, through a real ser2net on 127.0.0.1
// serving a pseudo-terminal, and through listeners that are no such server:
// the bytes and settings that reach the far device, every way the network
// fails within its bound, and a scan over numbers that lead nowhere.
#include "framesend.h"
#include "serialserver.h"
#include "standarderror.h"
#include "windowfixture.h"

#include "portlookup.h"
#include "remoteline.h"
#include "serialcontrol.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

using namespace zelo;

namespace {

// A pseudo-terminal served by ser2net and bound as COM 1.
struct RemoteLineOnPortOne {
    TemporaryConfigHome home;
    PseudoTerminal line;
    SerialServer server{line.devicePath()};
    bool started = server.start() && server.bindAs(1);
    SerialControl port;

    bool open() { return started && port.setPortOpen(true).ok(); }
    bool sendFrame(const QByteArray &frame) { return sendFrameOn(port, frame); }
};

const QByteArray kLeft = QByteArray::fromHex("ff010004"
                                             "0d0012");

} // namespace

class TestRemotePort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framesArriveExact_data();
    void framesArriveExact();
    void settingsReachTheDevice_data();
    void settingsReachTheDevice();
    void serverGoneWhileIdle();
    void serverGoneDuringBurst_data();
    void serverGoneDuringBurst();
    void failsWithinBound_data();
    void failsWithinBound();
    void scanWaitsForTheNetworkOnce();
    void watchesTheNetwork();
    void operatorOpensAndSends();
};

void TestRemotePort::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ser2net")).isEmpty())
        QFAIL("ser2net is missing: scripts/install-deps installs it");
}

void TestRemotePort::framesArriveExact_data()
{
    QTest::addColumn<QByteArray>("frames");
    // CR NUL inside: a server not in binary transmission would take it for
    // a line end and drop the NUL.
    QTest::newRow("left at pan speed 13") << kLeft;
    QTest::newRow("0xFF inside the frame") << QByteArray::fromHex("ff01ffff00ff00");
    QTest::newRow("three frames") << kLeft + QByteArray::fromHex("ff010008002029") + kLeft;
}

void TestRemotePort::framesArriveExact()
{
    QFETCH(QByteArray, frames);
    RemoteLineOnPortOne remote;
    QVERIFY(remote.open());
    QCOMPARE(remote.port.devicePath(), QStringLiteral("127.0.0.1:%1").arg(remote.server.port()));
    for (qsizetype at = 0; at < frames.size(); at += 7)
        QVERIFY(remote.sendFrame(frames.mid(at, 7)));
    QCOMPARE(remote.line.read(int(frames.size()), 3000).toHex(' '), frames.toHex(' '));
    QCOMPARE(remote.line.drain(100), QByteArray());
}

void TestRemotePort::settingsReachTheDevice_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("beforeOpening");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("twoStopBits");
    QTest::newRow("9600, two stop bits, set while open")
        << "9600,n,8,2" << false << int(B9600) << true;
    QTest::newRow("115200, set before opening") << "115200,n,8,1" << true << int(B115200) << false;
    // A pseudo-terminal keeps no parity and data bits; the server's answers
    // carry them.
    QTest::newRow("4800, even, 7 data bits") << "4800,e,7,1" << false << int(B4800) << false;
}

void TestRemotePort::settingsReachTheDevice()
{
    QFETCH(QString, settings);
    QFETCH(bool, beforeOpening);
    QFETCH(int, speed);
    QFETCH(bool, twoStopBits);
    RemoteLineOnPortOne remote;
    if (beforeOpening)
        QVERIFY(remote.port.setSettings(settings).ok());
    QVERIFY(remote.open());
    if (!beforeOpening) {
        const SerialResult set = remote.port.setSettings(settings);
        QVERIFY2(set.ok(), qPrintable(set.error));
    }
    // As the server set them on the device side.
    QCOMPARE(int(terminalMode(remote.line).value_or(TerminalMode{}).speed), speed);
    QCOMPARE(terminalMode(remote.line).value_or(TerminalMode{}).twoStopBits, twoStopBits);
    QCOMPARE(remote.port.Settings(), settings);
    QVERIFY(remote.sendFrame(kLeft));
    QCOMPARE(remote.line.read(7), kLeft);
}

// The server ends while the port stands idle: the next watch closes it and
// says why; with the server back, "open" works again.
void TestRemotePort::serverGoneWhileIdle()
{
    RemoteLineOnPortOne remote;
    QVERIFY(remote.open());
    QVERIFY(remote.port.watchLine().ok());
    QElapsedTimer clock;
    clock.start();
    remote.server.kill();
    // The port's own watch closes it while events run; the reason waits.
    QTRY_VERIFY_WITH_TIMEOUT(!remote.port.PortOpen(), 3000);
    qDebug() << "server gone to port closed:" << clock.elapsed() << "ms";
    const SerialResult gone = remote.port.watchLine();
    QVERIFY2(gone.error.contains(QStringLiteral("closed: ")), qPrintable(gone.error));

    QVERIFY(remote.server.start());
    const SerialResult again = remote.port.setPortOpen(true);
    QVERIFY2(again.ok(), qPrintable(again.error));
    QVERIFY(remote.sendFrame(kLeft));
    QCOMPARE(remote.line.read(7), kLeft);
}

void TestRemotePort::serverGoneDuringBurst_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("cause");
    QTest::newRow("killed") << SIGKILL << "115200,n,8,1"
                            << "the server";
    // A frozen server's kernel takes bytes until its buffer is full; then
    // the stall bound runs out.
    QTest::newRow("stopped") << SIGSTOP << "4000000,n,8,1"
                             << "the line stalled for 2000 ms";
}

void TestRemotePort::serverGoneDuringBurst()
{
    QFETCH(int, signal);
    QFETCH(QString, settings);
    QFETCH(QString, cause);
    RemoteLineOnPortOne remote;
    QVERIFY(remote.port.setSettings(settings).ok());
    QVERIFY(remote.open());
    QElapsedTimer clock;
    clock.start();
    SerialResult failed;
    for (int frame = 0; clock.elapsed() < 30000 && failed.ok(); ++frame) {
        if (frame == 20)
            remote.server.signal(signal);
        failed = sendFrameResult(remote.port, kLeft);
        remote.line.drain(0);
    }
    qDebug() << "signal to write failure:" << clock.elapsed() << "ms";
    QVERIFY(!failed.ok());
    QVERIFY2(failed.cause.contains(cause), qPrintable(failed.cause));
    QVERIFY2(failed.error.startsWith(QStringLiteral("write on COM 1 failed: ")),
             qPrintable(failed.error));
    QVERIFY(!remote.port.PortOpen());
    QVERIFY(clock.elapsed() < 30000);
}

void TestRemotePort::failsWithinBound_data()
{
    QTest::addColumn<QString>("link"); // %1: a port nobody listens on, %2: a silent listener
    QTest::addColumn<QString>("why");
    QTest::newRow("connection refused") << "rfc2217://127.0.0.1:%1"
                                        << "connection refused";
    QTest::newRow("refused on IPv6 loopback") << "rfc2217://[::1]:%1"
                                              << "connection refused";
    QTest::newRow("a listener that never answers") << "rfc2217://127.0.0.1:%2"
                                                   << "127.0.0.1:%2 is no serial port server";
    // The reserved top-level domain: only the local resolver is asked.
    QTest::newRow("a name that does not resolve") << "rfc2217://studio-b.invalid:7001"
                                                  << "studio-b.invalid";
    QTest::newRow("no TCP port") << "rfc2217://127.0.0.1"
                                 << "names no TCP port";
    QTest::newRow("port 0") << "rfc2217://127.0.0.1:0"
                            << "0 is not from 1 to 65535";
    QTest::newRow("another scheme") << "telnet://127.0.0.1:23"
                                    << "names no kind of port";
}

void TestRemotePort::failsWithinBound()
{
    QFETCH(QString, link);
    QFETCH(QString, why);
    TemporaryConfigHome home;
    SilentListener silent;
    const QString refusedPort = QString::number(unusedLoopbackPort());
    const QString silentPort = QString::number(silent.port());
    const auto filled = [&](QString text) {
        return text.replace(QStringLiteral("%1"), refusedPort)
            .replace(QStringLiteral("%2"), silentPort);
    };
    QVERIFY(bindPortTo(3, filled(link)));

    SerialControl port;
    QVERIFY(port.setCommPort(3).ok());
    QElapsedTimer clock;
    clock.start();
    const SerialResult opened = port.setPortOpen(true);
    qDebug() << "refused in" << clock.elapsed() << "ms:" << opened.error;
    QVERIFY(clock.elapsed() < 6000);
    QVERIFY(!opened.ok());
    QVERIFY(!opened.portMissing); // there, but it does not open
    QVERIFY(!port.PortOpen());
    QVERIFY2(opened.error.startsWith(QStringLiteral("COM 3")), qPrintable(opened.error));
    QVERIFY2(opened.error.contains(filled(why)), qPrintable(opened.error));
}

// Many remote numbers that lead nowhere cost the scan one bound, not one
// each; the live one among them is found.
void TestRemotePort::scanWaitsForTheNetworkOnce()
{
    WindowFixture f;
    SilentListener silent;
    PseudoTerminal line;
    SerialServer server(line.devicePath());
    QVERIFY(server.start());
    QVERIFY(QDir().mkpath(portDirectory()));
    for (int number = 1; number <= 16; ++number) {
        QString link = QStringLiteral("/nonexistent/line%1").arg(number);
        if (number % 3 == 0)
            link = QStringLiteral("rfc2217://127.0.0.1:%1").arg(silent.port());
        if (number % 3 == 1)
            link = QStringLiteral("rfc2217://dead-%1.invalid:7001").arg(number);
        if (number == 8)
            link = server.address();
        QVERIFY(bindPortTo(number, link));
    }
    StandardErrorCapture standardError;
    QElapsedTimer clock;
    clock.start();
    f.window.ui.PORTSCAN->trigger();
    qDebug() << "scan over 11 dead remote numbers took" << clock.elapsed() << "ms";
    QVERIFY(clock.elapsed() < 8000);
    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QCOMPARE(f.boxes.messages[0].text, QStringLiteral("Ports found: -8"));
    // Each remote number that did not open says why, in the order tried.
    const QStringList said = standardError.lines();
    QCOMPARE(said.size(), 11);
    QVERIFY2(said[0].contains(QStringLiteral("COM 1 (dead-1.invalid:7001)")), qPrintable(said[0]));
    QVERIFY2(said[1].contains(QStringLiteral("is no serial port server")), qPrintable(said[1]));
}

// A network that silently went away is the socket's to find: its keepalive
// and user timeout, read back from a connection to the real server. (A
// network that drops packets is not made here, the tests keep to loopback:
// tst_silentnetwork cuts one of its own.)
void TestRemotePort::watchesTheNetwork()
{
    PseudoTerminal line;
    SerialServer server(line.devicePath());
    QVERIFY(server.start());
    RemoteLine::Opened opened =
        RemoteLine::open({QStringLiteral("127.0.0.1"), server.port()}, kDefaultLineSettings);
    QVERIFY2(opened.line, qPrintable(opened.why));
    const SocketWatch watch = readSocketWatch(opened.line->descriptor());
    QVERIFY(watch.noDelay);
    QVERIFY(watch.keepAlive);
    // Found within seconds: idle, after the keepalive's probes; sending,
    // after the user timeout.
    QVERIFY(watch.keepIdleS + watch.keepIntervalS * watch.keepCount <= 10);
    QVERIFY(watch.userTimeoutMs > 0 && watch.userTimeoutMs <= 10000);
    // A few frames' worth, whatever the kernel's floor makes of it.
    QVERIFY2(watch.sendBuffer <= 16384, qPrintable(QString::number(watch.sendBuffer)));
}

// The operator's own way: "open" from the menu, a click, the caption.
void TestRemotePort::operatorOpensAndSends()
{
    WindowFixture f;
    SerialServer server(f.line.devicePath());
    QVERIFY(server.start());
    QVERIFY(server.bindAs(1));
    f.window.portCommands().MENUE_OPEN_Click();
    QVERIFY(f.window.ui.MSComm1->PortOpen());
    f.window.ui.Command1_ZELO[5]->click();
    QCOMPARE(f.line.read(7), QByteArray::fromHex("ff010020000021"));
    f.window.portCommands().MENUE_CLOSE_Click();
    QVERIFY(!f.window.ui.MSComm1->PortOpen());
}

QTEST_MAIN(TestRemotePort)
#include "tst_remoteport.moc"
