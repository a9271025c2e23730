// SPDX-License-Identifier: MIT
// The simulated head: motion, limits, presets and query answers.

#include "headframes.h"

#include "headmodel.h"

#include <QTest>

using namespace zelo::camsim;

namespace {

// Applies `command` and lets `ms` pass.
void run(HeadModel &head, const QByteArray &command, qint64 ms)
{
    // Drives a HeadModel with single frames and lets simulated milliseconds pass, checking motion,
    // limits, presets, address filtering and query answers. Angles are in hundredths of a degree,
    // and zoom and focus run from 0 to 1000. run applies a frame, requires it to be Accepted and
    // then advances time, so each row only works through apply and advance in that order. A motion
    // command keeps acting until another motion or stop frame replaces it.
    QCOMPARE(head.apply(frameBytes(command)).verdict, Verdict::Accepted);
    head.advance(ms);
}

} // namespace

class TestHeadModel : public QObject
{
    Q_OBJECT

private slots:
    void movesWhileCommandedAndStops_data();
    void movesWhileCommandedAndStops();
    void panWrapsWhateverTheSteps_data();
    void panWrapsWhateverTheSteps();
    void tiltAndLensStayWithinLimits_data();
    void tiltAndLensStayWithinLimits();
    void motionFrameReplacesStandingMotion();
    void presetsStoreCallAndClear_data();
    void presetsStoreCallAndClear();
    void presetTravelTakesShortWayRound();
    void clearingAPresetDuringTravel_data();
    void clearingAPresetDuringTravel();
    void framesForOtherAddressesChangeNothing_data();
    void framesForOtherAddressesChangeNothing();
    void answersQueries_data();
    void answersQueries();
};

void TestHeadModel::movesWhileCommandedAndStops_data()
{
    QTest::addColumn<int>("command2");
    QTest::addColumn<int>("panSpeed");
    QTest::addColumn<int>("tiltSpeed");
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("pan");  // hundredths of a degree
    QTest::addColumn<int>("tilt"); // hundredths of a degree

    // One degree a second per speed unit, capped at speed 100.
    QTest::newRow("up 0x14 for 1 s") << 0x08 << 0 << 0x14 << 1000 << 0 << 2000;
    QTest::newRow("up 0x14 for 250 ms") << 0x08 << 0 << 0x14 << 250 << 0 << 500;
    QTest::newRow("up ignores the pan speed") << 0x08 << 0x30 << 0x14 << 1000 << 0 << 2000;
    QTest::newRow("down 0x14 for 0.5 s") << 0x10 << 0 << 0x14 << 500 << 0 << -1000;
    QTest::newRow("right 0x14 for 1.5 s") << 0x02 << 0x14 << 0 << 1500 << 3000 << 0;
    QTest::newRow("right ignores the tilt speed") << 0x02 << 0x14 << 0x40 << 1000 << 2000 << 0;
    // Left at 10°/s for 1 s reaches -10°, which wraps to 350°, i.e. 35000.
    QTest::newRow("left 10 wraps below 0") << 0x04 << 10 << 0 << 1000 << 35000 << 0;
    QTest::newRow("up-right 30/10") << 0x0A << 30 << 10 << 1000 << 3000 << 1000;
    QTest::newRow("up-left 5/40") << 0x0C << 5 << 40 << 1000 << 35500 << 4000;
    QTest::newRow("down-right 16/16") << 0x12 << 16 << 16 << 2000 << 3200 << -3200;
    // Pan -3° wraps to 357° (35700), and tilt moves 2°/s × 3 s = -600.
    QTest::newRow("down-left 1/2") << 0x14 << 1 << 2 << 3000 << 35700 << -600;
    QTest::newRow("speed 100 is the top") << 0x02 << 100 << 0 << 1000 << 10000 << 0;
    // 0x65 is 101, above the cap of 100, so it moves at 100°/s just like 0xFF does.
    QTest::newRow("speed 0x65 capped") << 0x02 << 0x65 << 0 << 1000 << 10000 << 0;
    QTest::newRow("speed 0xFF capped") << 0x02 << 0xFF << 0 << 1000 << 10000 << 0;
    QTest::newRow("speed 0 stands") << 0x0A << 0 << 0 << 5000 << 0 << 0;
}

void TestHeadModel::movesWhileCommandedAndStops()
{
    QFETCH(int, command2);
    QFETCH(int, panSpeed);
    QFETCH(int, tiltSpeed);
    QFETCH(int, ms);
    QFETCH(int, pan);
    QFETCH(int, tilt);

    HeadModel head;
    run(head, frame(1, 0, command2, panSpeed, tiltSpeed), ms);
    QCOMPARE(head.pan(), pan);
    QCOMPARE(head.tilt(), tilt);

    // A stop frame followed by 5 s shows that motion ends and the position holds.
    run(head, frame(1, 0, 0x00, panSpeed, tiltSpeed), 5000);
    QVERIFY(!head.isMoving());
    QCOMPARE(head.pan(), pan);
    QCOMPARE(head.tilt(), tilt);
}

void TestHeadModel::panWrapsWhateverTheSteps_data()
{
    QTest::addColumn<int>("command2");
    QTest::addColumn<int>("totalMs");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<int>("pan");

    // At 100°/s, 4 s covers 400°, which wraps to 40° (4000).
    QTest::newRow("right past 360 at once") << 0x02 << 4000 << 4000 << 4000;
    QTest::newRow("right past 360 in ticks") << 0x02 << 4000 << 40 << 4000;
    // With 33 ms ticks the loop ends with a 7 ms step through std::min, so the remainder is
    // checked too.
    QTest::newRow("right past 360 in odd ticks") << 0x02 << 4000 << 33 << 4000;
    QTest::newRow("right to exactly 360") << 0x02 << 3600 << 20 << 0;
    QTest::newRow("left below 0 at once") << 0x04 << 4000 << 4000 << 32000;
    QTest::newRow("left below 0 by 1 ms") << 0x04 << 4000 << 1 << 32000;
    // 100 s gives 10000°, and 10000 - 27×360 = 280°, so pan is 28000. Turning left the same amount
    // ends at 360 - 280 = 80° (8000).
    QTest::newRow("many turns right") << 0x02 << 100000 << 100000 << 28000;
    QTest::newRow("many turns left in ticks") << 0x04 << 100000 << 50 << 8000;
}

void TestHeadModel::panWrapsWhateverTheSteps()
{
    QFETCH(int, command2);
    QFETCH(int, totalMs);
    QFETCH(int, stepMs);
    QFETCH(int, pan);

    HeadModel head;
    QCOMPARE(head.apply(frameBytes(frame(1, 0, command2, 100, 0))).verdict, Verdict::Accepted);
    for (int done = 0; done < totalMs; done += stepMs)
        head.advance(std::min(stepMs, totalMs - done));
    QCOMPARE(head.pan(), pan);
    // Pan must always stay in [0, 36000), whatever the step size.
    QVERIFY(head.pan() >= 0 && head.pan() < 36000);
}

void TestHeadModel::tiltAndLensStayWithinLimits_data()
{
    QTest::addColumn<QByteArrayList>("commands"); // each applied, then 1 s passes
    QTest::addColumn<int>("tilt");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("focus");

    // Up and down at speed 100 hit the ±90° limit within one second.
    const QByteArray up = frame(1, 0, 0x08, 0, 100);
    const QByteArray down = frame(1, 0, 0x10, 0, 100);
    const QByteArray zoomIn = frame(1, 0, 0x20);
    const QByteArray zoomOut = frame(1, 0, 0x40);
    const QByteArray far = frame(1, 0, 0x80);
    const QByteArray near = frame(1, 1, 0x00);
    const QByteArray nothing = frame(1, 0, 0x00);

    QTest::newRow("tilt stops at +90") << QByteArrayList{up, nothing} << 9000 << 0 << 0;
    QTest::newRow("tilt stays at +90 while up stands")
        << QByteArrayList{up, up, up} << 9000 << 0 << 0;
    QTest::newRow("tilt stops at -90") << QByteArrayList{down, down} << -9000 << 0 << 0;
    // From the +90° limit, 1 s down at 10°/s gives 80°, i.e. 8000.
    QTest::newRow("back down from +90")
        << QByteArrayList{up, up, frame(1, 0, 0x10, 0, 10)} << 8000 << 0 << 0;
    // Zoom and focus move 250 per second: four seconds reach the 1000 end, and a fifth holds
    // there.
    QTest::newRow("zoom in a second") << QByteArrayList{zoomIn} << 0 << 250 << 0;
    QTest::newRow("zoom in to the end")
        << QByteArrayList{zoomIn, zoomIn, zoomIn, zoomIn, zoomIn} << 0 << 1000 << 0;
    QTest::newRow("zoom out from the end")
        << QByteArrayList{zoomIn, zoomIn, zoomIn, zoomIn, zoomOut} << 0 << 750 << 0;
    QTest::newRow("zoom out stops at wide") << QByteArrayList{zoomOut, zoomOut} << 0 << 0 << 0;
    QTest::newRow("focus far") << QByteArrayList{far, far} << 0 << 0 << 500;
    // Far gives 250, the first near returns to 0 and the second is held at 0.
    QTest::newRow("focus near stops at the end") << QByteArrayList{far, near, near} << 0 << 0 << 0;
    QTest::newRow("focus far stops at the end")
        << QByteArrayList{far, far, far, far, far, far} << 0 << 0 << 1000;
}

void TestHeadModel::tiltAndLensStayWithinLimits()
{
    QFETCH(QByteArrayList, commands);
    QFETCH(int, tilt);
    QFETCH(int, zoom);
    QFETCH(int, focus);

    HeadModel head;
    for (const QByteArray &command : commands)
        run(head, command, 1000);
    QCOMPARE(head.tilt(), tilt);
    QCOMPARE(head.zoom(), zoom);
    QCOMPARE(head.focus(), focus);
    // Whatever the zoom position, zoomFactor must stay within 1 to 20.
    QVERIFY(head.zoomFactor() >= 1.0 && head.zoomFactor() <= 20.0);
}

void TestHeadModel::motionFrameReplacesStandingMotion()
{
    HeadModel head;
    // Each new motion frame ends the previous one: zoom-in stops the tilt, and right stops the
    // zoom.
    run(head, frame(1, 0, 0x08, 0, 10), 1000);
    QCOMPARE(head.tilt(), 1000);
    run(head, frame(1, 0, 0x20), 1000);
    QCOMPARE(head.tilt(), 1000);
    QCOMPARE(head.zoom(), 250);
    QCOMPARE(head.tiltDirection(), 0);
    run(head, frame(1, 0, 0x02, 10, 0), 1000);
    QCOMPARE(head.zoom(), 250);
    QCOMPARE(head.pan(), 1000);
    // Focus near at 0 is already at its limit, so focus stays 0.
    run(head, frame(1, 1, 0x00), 1000);
    QCOMPARE(head.focus(), 0);
    run(head, frame(1, 0, 0x80), 1000);
    // Stop ends the lens motion too.
    run(head, frame(1, 0, 0x00), 1000);
    QCOMPARE(head.focus(), 250);
    QVERIFY(!head.isMoving());
}

void TestHeadModel::presetsStoreCallAndClear_data()
{
    QTest::addColumn<int>("id");
    // The ids cover both ends of the byte, 0 and 255.
    for (int id : {0, 1, 42, 128, 255})
        QTest::addRow("preset %d", id) << id;
}

void TestHeadModel::presetsStoreCallAndClear()
{
    QFETCH(int, id);
    HeadModel head;
    // To pan 30°, tilt -20°, zoom 500.
    run(head, frame(1, 0, 0x12, 30, 20), 1000);
    run(head, frame(1, 0, 0x20), 2000);
    run(head, frame(1, 0, 0x00), 0);
    QCOMPARE(head.pan(), 3000);
    QCOMPARE(head.tilt(), -2000);
    QCOMPARE(head.zoom(), 500);

    // Preset commands carry the preset id in the last data byte, here id.
    HeadModel::Outcome set = head.apply(frameBytes(frame(1, 0, 0x03, 0, id)));
    QCOMPARE(set.verdict, Verdict::Accepted);
    QCOMPARE(head.presetCount(), 1);

    // Elsewhere: pan 300°, tilt +40°, zoom 0.
    run(head, frame(1, 0, 0x0C, 90, 60), 1000);
    run(head, frame(1, 0, 0x40), 3000);
    run(head, frame(1, 0, 0x00), 0);
    QCOMPARE(head.pan(), 30000);
    QCOMPARE(head.tilt(), 4000);

    // After 100 ms the head is travelling, with the called id as its target. By 10 s it has
    // arrived and the target is cleared.
    run(head, frame(1, 0, 0x07, 0, id), 100);
    QCOMPARE(head.presetTarget(), std::optional<int>(id));
    QVERIFY(head.isMoving());
    head.advance(10000);
    QCOMPARE(head.pan(), 3000);
    QCOMPARE(head.tilt(), -2000);
    QCOMPARE(head.zoom(), 500);
    QVERIFY(!head.isMoving());
    QCOMPARE(head.presetTarget(), std::optional<int>());

    // Clearing leaves no preset, so calling that id afterwards is still Accepted but only yields a
    // note containing "not set".
    run(head, frame(1, 0, 0x05, 0, id), 0);
    QCOMPARE(head.presetCount(), 0);
    QVERIFY(!head.preset(id));

    // Calling what is not there moves nothing, and says so.
    run(head, frame(1, 0, 0x02, 50, 0), 1000);
    run(head, frame(1, 0, 0x00), 0);
    const HeadModel::Outcome call = head.apply(frameBytes(frame(1, 0, 0x07, 0, id)));
    QCOMPARE(call.verdict, Verdict::Accepted);
    QVERIFY2(call.note.contains("not set"), qPrintable(call.note));
    head.advance(10000);
    // Pan went from 30° to 80° at 50°/s and stays there, because the failed call started no
    // travel.
    QCOMPARE(head.pan(), 8000);
    QVERIFY(!head.presetTarget());
}

void TestHeadModel::presetTravelTakesShortWayRound()
{
    HeadModel head;
    // Left at 10°/s for 1 s leaves pan at 350°, and preset 9 is stored there.
    run(head, frame(1, 0, 0x04, 10, 0), 1000); // 350°
    run(head, frame(1, 0, 0x03, 0, 9), 0);
    run(head, frame(1, 0, 0x02, 20, 0), 1000); // 10°
    QCOMPARE(head.pan(), 1000);
    // From 10° to 350° the short way is 20° left rather than 340° right. At 100°/s that takes two
    // 100 ms steps, and arrival clears the target.
    run(head, frame(1, 0, 0x07, 0, 9), 100); // 100°/s the short way: left
    QCOMPARE(head.pan(), 0);
    head.advance(100);
    QCOMPARE(head.pan(), 35000);
    QVERIFY(!head.presetTarget());
}

void TestHeadModel::clearingAPresetDuringTravel_data()
{
    QTest::addColumn<int>("cleared");
    QTest::addColumn<bool>("travelsOn");
    QTest::addColumn<int>("endPan");
    // Its goal gone, the head stops where the clear found it.
    QTest::addRow("the target") << 9 << false << 4000;
    QTest::addRow("another preset") << 4 << true << 0;
}

void TestHeadModel::clearingAPresetDuringTravel()
{
    QFETCH(int, cleared);
    QFETCH(bool, travelsOn);
    QFETCH(int, endPan);
    HeadModel head;
    // Presets 4 and 9 are both stored at pan 0. Right at 50°/s for 1 s reaches 50°, and 100 ms of
    // travel back reaches 40°.
    run(head, frame(1, 0, 0x03, 0, 4), 0);
    run(head, frame(1, 0, 0x03, 0, 9), 0);
    run(head, frame(1, 0, 0x02, 50, 0), 1000);
    run(head, frame(1, 0, 0x07, 0, 9), 100); // 10° of the way back
    QCOMPARE(head.pan(), 4000);

    // Clearing the target stops travel at 40°. Clearing preset 4 leaves travel to 9 going on until
    // it reaches 0.
    run(head, frame(1, 0, 0x05, 0, cleared), 0);
    QVERIFY(!head.preset(cleared));
    QCOMPARE(head.presetTarget().has_value(), travelsOn);
    QCOMPARE(head.isMoving(), travelsOn);
    head.advance(10000);
    QCOMPARE(head.pan(), endPan);
    QCOMPARE(head.tilt(), 0);
    QVERIFY(!head.presetTarget());
}

void TestHeadModel::framesForOtherAddressesChangeNothing_data()
{
    QTest::addColumn<int>("headAddress");
    QTest::addColumn<int>("frameAddress");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("head 1, frame 0") << 1 << 0 << false;
    QTest::newRow("head 1, frame 2") << 1 << 2 << false;
    QTest::newRow("head 1, frame FF") << 1 << 0xFF << false;
    QTest::newRow("head 7, frame 1") << 7 << 1 << false;
    QTest::newRow("head 7, frame 7") << 7 << 7 << true;
    QTest::newRow("head 0, frame 0") << 0 << 0 << true;
}

void TestHeadModel::framesForOtherAddressesChangeNothing()
{
    QFETCH(int, headAddress);
    QFETCH(int, frameAddress);
    QFETCH(bool, accepted);

    // The head only accepts frames carrying its own address, including address 0 for head 0.
    HeadModel head(static_cast<std::uint8_t>(headAddress));
    const QByteArrayList commands{frame(frameAddress, 0, 0x08, 0, 0x14),
                                  frame(frameAddress, 0, 0x03, 0, 1), frame(frameAddress, 0, 0x51),
                                  frame(frameAddress, 0, 0x20)};
    for (const QByteArray &command : commands) {
        const HeadModel::Outcome outcome = head.apply(frameBytes(command));
        QCOMPARE(outcome.verdict, accepted ? Verdict::Accepted : Verdict::OtherAddress);
        // In a frame, byte 3 is the second command byte, so only the 0x51 pan query gets an
        // answer.
        QCOMPARE(outcome.response.has_value(), accepted && command.at(3) == 0x51);
        head.advance(1000);
    }
    // The zoom-in frame is still standing, so an accepted head is still moving.
    QCOMPARE(head.isMoving(), accepted);
    QCOMPARE(head.presetCount(), accepted ? 1 : 0);
    // Up stands through the preset and the query, until zoom replaces it.
    QCOMPARE(head.tilt(), accepted ? 6000 : 0);
}

void TestHeadModel::answersQueries_data()
{
    QTest::addColumn<int>("headAddress");
    QTest::addColumn<QByteArray>("motion"); // applied first, then `ms` pass
    QTest::addColumn<int>("ms");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("answer");

    const QByteArray still = frame(1, 0, 0x00);
    QTest::newRow("pan at 0") << 1 << still << 0 << frame(1, 0, 0x51)
                              << fromHex("FF 01 00 59 00 00 5A");
    // 50°/s for 2469 ms is 123.45°, i.e. 12345 = 0x3039, sent high byte first. The reply's command
    // byte is the query byte plus 8.
    QTest::newRow("pan 123.45°") << 1 << frame(1, 0, 0x02, 50, 0) << 2469 << frame(1, 0, 0x51)
                                 << fromHex("FF 01 00 59 30 39 C3");
    QTest::newRow("tilt +45.5°") << 1 << frame(1, 0, 0x08, 0, 10) << 4550 << frame(1, 0, 0x53)
                                 << fromHex("FF 01 00 5B 11 C6 34");
    // -9000 is sent as the 16-bit two's complement 0xDCD8.
    QTest::newRow("tilt -90° as two's complement")
        << 1 << frame(1, 0, 0x10, 0, 100) << 10000 << frame(1, 0, 0x53)
        << fromHex("FF 01 00 5B DC D8 12");
    QTest::newRow("zoom 500") << 1 << frame(1, 0, 0x20) << 2000 << frame(1, 0, 0x55)
                              << fromHex("FF 01 00 5D 01 F4 54");
    // 60 s of zoom-in is held at 1000 = 0x03E8.
    QTest::newRow("zoom 1000") << 1 << frame(1, 0, 0x20) << 60000 << frame(1, 0, 0x55)
                               << fromHex("FF 01 00 5D 03 E8 4A");
    QTest::newRow("answer carries the head's address")
        << 7 << frame(7, 0, 0x00) << 0 << frame(7, 0, 0x51) << fromHex("FF 07 00 59 00 00 60");
}

void TestHeadModel::answersQueries()
{
    QFETCH(int, headAddress);
    QFETCH(QByteArray, motion);
    QFETCH(int, ms);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, answer);

    HeadModel head(static_cast<std::uint8_t>(headAddress));
    run(head, motion, ms);
    const HeadModel::Outcome outcome = head.apply(frameBytes(query));
    QCOMPARE(outcome.verdict, Verdict::Accepted);
    QVERIFY(outcome.response);
    // The response is copied into seven bytes and compared as hex, so a mismatch shows each byte.
    const QByteArray got(reinterpret_cast<const char *>(outcome.response->data()), 7);
    QCOMPARE(hex(got), hex(answer));
    // Asking moves nothing.
    QCOMPARE(head.isMoving(), motion.at(3) != 0);
}

QTEST_GUILESS_MAIN(TestHeadModel)
#include "tst_headmodel.moc"
