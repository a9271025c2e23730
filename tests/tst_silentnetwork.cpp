// SPDX-License-Identifier: MIT
// A network that silently goes away under an open remote port: a real
// ser2net in a network namespace of the test's own, reached over a veth pair
// from a second one, whose far side is then cut so that nothing more is
// acknowledged and nothing is reset. The port finds it within seconds, idle
// or sending, and "open" then fails within its bound. Needs root (or
// CAP_NET_ADMIN and CAP_SYS_ADMIN); the machine's own network is never
// touched.
#include "framesend.h"
#include "netnamespace.h"
#include "pseudoterminal.h"
#include "serialserver.h"

#include "remoteline.h"
#include "serialcontrol.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>

using namespace zelo;

Q_DECLARE_METATYPE(NetNamespacePair::Cut)

namespace {

const QByteArray kLeft = QByteArray::fromHex("ff010004"
                                             "0d0012");

// ser2net is alone in its namespace: any port will do.
constexpr quint16 kServerPort = 7001;

// Well past the keepalive's probes (2 s idle, then 3 probes 1 s apart) and
// the user timeout (5 s); a network found later than this counts as never.
constexpr int kFoundWithinMs = 15000;

bool namesOneOf(const QString &text, const QStringList &causes)
{
    for (const QString &cause : causes)
        if (text.contains(cause))
            return true;
    return false;
}

} // namespace

class TestSilentNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void foundWithinSeconds_data();
    void foundWithinSeconds();
};

void TestSilentNetwork::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ser2net")).isEmpty())
        QFAIL("ser2net is missing: scripts/install-deps installs it");
    if (const QString why = NetNamespacePair::whyUnavailable(); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no network namespaces can be made here: ") + why));
}

void TestSilentNetwork::foundWithinSeconds_data()
{
    QTest::addColumn<NetNamespacePair::Cut>("cut");
    QTest::addColumn<bool>("sending");
    QTest::addColumn<QStringList>("causes"); // the line's reason names one of them

    const QString timedOut = QStringLiteral("the network stopped answering");
    // With its carrier gone the client's kernel also gives up finding the
    // server's link address, within the same seconds: which of the two it
    // says first is its own affair.
    const QStringList linkGone = {timedOut, QStringLiteral("No route to host")};
    // Sending, the far end takes nothing more either: the stall bound may
    // run out first.
    const QString stalled = QStringLiteral("the line stalled for 2000 ms");
    using Cut = NetNamespacePair::Cut;
    QTest::newRow("far link down, idle") << Cut::FarLinkDown << false << linkGone;
    QTest::newRow("far link down, sending")
        << Cut::FarLinkDown << true << linkGone + QStringList{stalled};
    QTest::newRow("answers lost, idle") << Cut::AnswersLost << false << QStringList{timedOut};
    QTest::newRow("answers lost, sending")
        << Cut::AnswersLost << true << QStringList{timedOut, stalled};
}

void TestSilentNetwork::foundWithinSeconds()
{
    QFETCH(NetNamespacePair::Cut, cut);
    QFETCH(bool, sending);
    QFETCH(QStringList, causes);

    TemporaryConfigHome home;
    NetNamespacePair network;
    if (!network.error().isEmpty())
        QSKIP(
            qPrintable(QStringLiteral("the test's network could not be made: ") + network.error()));
    PseudoTerminal line;
    SerialServer server(line.devicePath(), network.serverName(), network.serverAddress(),
                        kServerPort);
    QVERIFY2(server.start(), server.output().constData());
    QVERIFY(server.bindAs(1));

    // The port's socket is made here, in the client's namespace, and stays
    // there; the thread goes home at the end of the test, pass or fail.
    NetNamespaceEntry inClient(network.clientName());
    QVERIFY2(inClient.error().isEmpty(), qPrintable(inClient.error()));
    SerialControl port;
    // 7 bytes take 29 ms on the wire: frames go out at a slow, steady pace.
    QVERIFY(port.setSettings(QStringLiteral("2400,n,8,1")).ok());
    const SerialResult opened = port.setPortOpen(true);
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    const QString where = QStringLiteral("%1:%2").arg(network.serverAddress()).arg(kServerPort);
    QCOMPARE(port.devicePath(), where);
    // The network works before it goes.
    QVERIFY(sendFrameOn(port, kLeft));
    QCOMPARE(line.read(7, 3000), kLeft);

    QElapsedTimer clock;
    clock.start();
    const QString cutFailed = network.cut(cut);
    QVERIFY2(cutFailed.isEmpty(), qPrintable(cutFailed));
    if (!sending) {
        // The port's own watch finds it while events run; its reason waits
        // for the next watchLine. (Not QTRY: it waits twice as long again
        // after a failure, to say how long it would have taken.)
        QVERIFY(QTest::qWaitFor([&] { return !port.PortOpen(); }, kFoundWithinMs));
        const SerialResult lost = port.watchLine();
        qDebug() << "idle: network gone to port closed in" << clock.elapsed()
                 << "ms:" << lost.error;
        QVERIFY(!lost.ok());
        QVERIFY2(lost.error.startsWith(QStringLiteral("COM 1 (%1) closed: ").arg(where)),
                 qPrintable(lost.error));
        QVERIFY2(namesOneOf(lost.error, causes), qPrintable(lost.error));
    } else {
        // Frame after frame, as the transmit handler sends them, until one
        // fails: the first ones after the cut still go, as TCP knows
        // nothing yet.
        SerialResult failed;
        int framesAfterCut = 0;
        while (failed.ok() && clock.elapsed() < 2 * kFoundWithinMs) {
            failed = sendFrameResult(port, kLeft);
            if (failed.ok())
                ++framesAfterCut;
        }
        qDebug() << "sending: network gone to write failure in" << clock.elapsed() << "ms,"
                 << framesAfterCut << "frames sent meanwhile:" << failed.error;
        QVERIFY(!failed.ok());
        QVERIFY(framesAfterCut > 0);
        QVERIFY2(failed.error.startsWith(QStringLiteral("write on COM 1 failed: ")),
                 qPrintable(failed.error));
        QVERIFY2(namesOneOf(failed.cause, causes), qPrintable(failed.cause));
    }
    QVERIFY(clock.elapsed() < kFoundWithinMs);
    QVERIFY(!port.PortOpen());
    // Nothing of the line's failure is left to be said again.
    QVERIFY(port.watchLine().ok());

    // The server is out of reach now: "open" fails within its bound, with a
    // reason, and the port stays closed.
    clock.restart();
    const SerialResult again = port.setPortOpen(true);
    qDebug() << "open over the gone network refused in" << clock.elapsed() << "ms:" << again.error;
    QVERIFY(!again.ok());
    QVERIFY(clock.elapsed() < 2 * kServerWait.count());
    QVERIFY2(again.error.startsWith(QStringLiteral("COM 1 (%1) cannot be opened: ").arg(where)),
             qPrintable(again.error));
    QVERIFY(!port.PortOpen());
}

QTEST_MAIN(TestSilentNetwork)
#include "tst_silentnetwork.moc"
