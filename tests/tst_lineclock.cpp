// SPDX-License-Identifier: MIT
#include "fakeline.h"

#include "lineclock.h"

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

QTEST_GUILESS_MAIN(TestLineClock)
#include "tst_lineclock.moc"
