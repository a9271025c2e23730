// SPDX-License-Identifier: MIT
#include "fakeline.h"

#include "lineclock.h"
#include "queueloss.h"

#include <QTest>

#include <algorithm>
#include <optional>

using namespace zelo;
using namespace std::chrono;

namespace {

constexpr LineSettings k2400{2400, 'n', 8, 1};
constexpr int kFrameBytes = 7;

// The bytes of one click as the serial layer hands them over.
void sendFrame(LineClock &clock)
{
    clock.beginFrame();
    for (int i = 0; i < kFrameBytes; ++i) {
        clock.beforeByte();
        clock.byteWritten();
    }
}

// What drivers answer when asked how many bytes they still hold: the frame
// itself, buffer sizes (cdc-acm answers 20 packets of 512 bytes for each busy
// transfer), and a count that never falls.
void driverCounts()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("clearsAfterMs"); // -1: never
    QTest::addColumn<bool>("drains");

    QTest::newRow("nothing queued") << 0 << 0 << true;
    QTest::newRow("the frame, until the wire carried it") << 7 << 60 << true;
    QTest::newRow("512, a packet") << 512 << 80 << true;
    QTest::newRow("1,280") << 1280 << 100 << true;
    QTest::newRow("10,240, cdc-acm with one busy transfer") << 10240 << 80 << true;
    QTest::newRow("10,240, never falling") << 10240 << -1 << false;
}

std::optional<nanoseconds> clearsAfter(int ms)
{
    return ms < 0 ? std::nullopt : std::optional<nanoseconds>(milliseconds(ms));
}

} // namespace

class TestLineClock : public QObject
{
    Q_OBJECT

private slots:
    void byteTimeCountsEveryBit_data();
    void byteTimeCountsEveryBit();
    void oneFrameAtOnceABurstAtTheWiresPace();
    void driversCountNeverHoldsAClick_data() { driverCounts(); }
    void driversCountNeverHoldsAClick();
    void closeWaitsForTheDriverWithinItsBound_data() { driverCounts(); }
    void closeWaitsForTheDriverWithinItsBound();
    void restartForgetsTheAccount();
    void framesShareNoStallBudget();
    void whatAClosedLineLost_data();
    void whatAClosedLineLost();
};

void TestLineClock::byteTimeCountsEveryBit_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QChar>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<qint64>("nanoseconds");

    QTest::newRow("2400,n,8,1: ten bits") << 2400 << QChar('n') << 8 << 1 << qint64(4166666);
    QTest::newRow("9600,e,7,2: eleven bits") << 9600 << QChar('e') << 7 << 2 << qint64(1145833);
    QTest::newRow("50,m,8,2, the slowest: twelve bits")
        << 50 << QChar('m') << 8 << 2 << qint64(240000000);
    QTest::newRow("4000000,n,5,1: seven bits") << 4000000 << QChar('n') << 5 << 1 << qint64(1750);
}

void TestLineClock::byteTimeCountsEveryBit()
{
    QFETCH(int, baud);
    QFETCH(QChar, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(qint64, nanoseconds);
    const LineSettings settings{baud, char(parity.unicode()), dataBits, stopBits};
    QCOMPARE(byteTimeOnTheWire(settings).count(), nanoseconds);
}

void TestLineClock::oneFrameAtOnceABurstAtTheWiresPace()
{
    FakeLineTime time;
    LineClock clock(time);
    clock.restart(k2400);
    const nanoseconds frame = clock.byteTime() * kFrameBytes;

    sendFrame(clock);
    QCOMPARE(time.slept, nanoseconds::zero());
    QCOMPARE(clock.wireTimeLeft(), frame);

    // Each further frame of a burst waits for the wire, never longer than
    // the frame's own time on it.
    for (int i = 0; i < 20; ++i) {
        const nanoseconds before = time.slept;
        sendFrame(clock);
        QVERIFY(time.slept - before <= frame);
    }
    QCOMPARE(time.slept, frame * 20 - clock.byteTime());
    QVERIFY(clock.wireTimeLeft() <= frame + clock.byteTime());

    // An idle line forgets the past: the next frame goes at once again.
    time.pass(seconds(1));
    const nanoseconds before = time.slept;
    sendFrame(clock);
    QCOMPARE(time.slept, before);
}

// Whatever the driver answers, a click waits for the wire alone, and the
// driver is not even asked while bytes go out.
void TestLineClock::driversCountNeverHoldsAClick()
{
    QFETCH(int, reported);
    QFETCH(int, clearsAfterMs);
    FakeLineTime time;
    LineClock clock(time);
    clock.restart(k2400);
    time.report(reported, clearsAfter(clearsAfterMs));
    const nanoseconds frame = clock.byteTime() * kFrameBytes;

    sendFrame(clock);
    QCOMPARE(time.slept, nanoseconds::zero());
    sendFrame(clock); // clicked again at once
    QVERIFY2(time.slept <= frame, qPrintable(QString::number(time.slept.count())));
    QCOMPARE(time.countsRead, 0);

    // The count is worth the bytes handed over at most, and nothing once
    // the wire, even one lagging the stall bound, has carried them.
    QCOMPARE(clock.queuedWorth(reported), std::min(reported, 2 * kFrameBytes));
    time.pass(clock.wireTimeLeft() + clock.stallBound() - clock.byteTime());
    QCOMPARE(clock.queuedWorth(reported), std::min(reported, 1));
    time.pass(clock.byteTime());
    QCOMPARE(clock.queuedWorth(reported), 0);
}

void TestLineClock::closeWaitsForTheDriverWithinItsBound()
{
    QFETCH(int, reported);
    QFETCH(int, clearsAfterMs);
    QFETCH(bool, drains);
    FakeLineTime time;
    LineClock clock(time);
    clock.restart(k2400);
    sendFrame(clock);
    time.report(reported, clearsAfter(clearsAfterMs));

    const nanoseconds wire = clock.wireTimeLeft();
    const nanoseconds bound = clock.drainBound();
    QCOMPARE(bound, wire + clock.stallBound());
    QCOMPARE(clock.drain(-1), drains);
    // The wire's own time always; the driver's count within the bound.
    QVERIFY(time.slept >= wire);
    QVERIFY2(time.slept <= bound, qPrintable(QString::number(time.slept.count())));
    // It looks again after the time the bytes that count would need.
    if (clearsAfterMs >= 0)
        QVERIFY(time.slept <= std::max(wire, nanoseconds(milliseconds(clearsAfterMs))) + wire);
    else
        QCOMPARE(time.slept, bound);
}

// On open, on close and on new settings the account starts afresh: a backlog
// at 50 baud costs nothing at the next rate.
void TestLineClock::restartForgetsTheAccount()
{
    FakeLineTime time;
    LineClock clock(time);
    clock.restart({50, 'n', 8, 2});
    for (int i = 0; i < 3; ++i)
        sendFrame(clock);
    QVERIFY(clock.wireTimeLeft() > seconds(1));
    QVERIFY(clock.queuedWorth(10240) > kFrameBytes);

    clock.restart(k2400);
    QCOMPARE(clock.byteTime(), byteTimeOnTheWire(k2400));
    QCOMPARE(clock.wireTimeLeft(), nanoseconds::zero());
    QCOMPARE(clock.queuedWorth(10240), 0);
    QCOMPARE(clock.drainBound(), nanoseconds(clock.stallBound()));
    const nanoseconds before = time.slept;
    sendFrame(clock);
    QCOMPARE(time.slept, before);
}

void TestLineClock::framesShareNoStallBudget()
{
    FakeLineTime time;
    LineClock clock(time);
    clock.setStallBound(milliseconds(300));
    clock.beginFrame();
    clock.spendOnStall(milliseconds(200));
    QCOMPARE(clock.stallLeft(), nanoseconds(milliseconds(100)));
    clock.spendOnStall(milliseconds(150));
    QVERIFY(clock.stallLeft() < nanoseconds::zero());
    clock.beginFrame();
    QCOMPARE(clock.stallLeft(), nanoseconds(milliseconds(300)));
}

// A line thrown away before it drained says what it held: a count only
// where the line's own count is believed, and never more than was handed over.
void TestLineClock::whatAClosedLineLost_data()
{
    QTest::addColumn<int>("counted"); // -1: the line cannot count
    QTest::addColumn<qint64>("handedOver");
    QTest::addColumn<QString>("said");

    const QString unknown = QStringLiteral("what was still queued was thrown away");
    QTest::newRow("a UART's full buffer")
        << 4088 << qint64(20482)
        << QStringLiteral("4088 queued bytes (about 584 frames) were thrown away");
    QTest::newRow("part of a frame")
        << 3 << qint64(7) << QStringLiteral("3 queued bytes (about 1 frame) were thrown away");
    QTest::newRow("one byte") << 1 << qint64(7)
                              << QStringLiteral("1 queued byte (about 1 frame) was thrown away");
    QTest::newRow("count beyond what was handed over")
        << 10240 << qint64(14)
        << QStringLiteral("14 queued bytes (about 2 frames) were thrown away");
    QTest::newRow("drained: nothing to say") << 0 << qint64(700) << QString();
    QTest::newRow("cannot count") << -1 << qint64(700) << unknown;
    QTest::newRow("cannot count, nothing handed over") << -1 << qint64(0) << QString();
    QTest::newRow("a count with nothing handed over") << 12 << qint64(0) << QString();
}

void TestLineClock::whatAClosedLineLost()
{
    QFETCH(int, counted);
    QFETCH(qint64, handedOver);
    QFETCH(QString, said);
    const auto count = counted < 0 ? std::nullopt : std::optional<long long>(counted);
    QCOMPARE(queueLossText(count, handedOver), said);
}

QTEST_GUILESS_MAIN(TestLineClock)
#include "tst_lineclock.moc"
