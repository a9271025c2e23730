// SPDX-License-Identifier: MIT
// What the head makes of a stream: verdicts, counters and answers.

#include "headframes.h"

#include "headcontroller.h"

#include <QTest>

using namespace zelo::camsim;

// Feeds byte streams to a HeadController at address 1 and checks that its FrameCounters count each
// verdict once. It also checks that only answered queries reach the responder.
// countsEveryVerdict_data pairs each stream with expected counts and answers, and
// countsEveryVerdict runs one controller per row and compares the results.
class TestHeadController : public QObject
{
    Q_OBJECT

private slots:
    void countsEveryVerdict_data();
    void countsEveryVerdict();
};

void TestHeadController::countsEveryVerdict_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<qint64>>("counts"); // accepted, checksum, other, unknown, garbage
    QTest::addColumn<qint64>("answers");

    // Trace: "00 11" is 2 garbage bytes, the two address-1 frames with 0x08 and 0x51 are the 2
    // accepted, the hand-written seven bytes are the checksum error, address 2 is the
    // other-address frame and 0x28 is the unknown. Only the 0x51 query is answered.
    QTest::newRow("one of each") << fromHex("00 11") + frame(1, 0, 0x08, 0, 1) +
                                        fromHex("FF 01 00 08 00 14 1E") + frame(2, 0, 0x08) +
                                        frame(1, 0, 0x28) + frame(1, 0, 0x51)
                                 << QList<qint64>{2, 1, 1, 1, 2} << qint64(1);
    QTest::newRow("unknown commands only")
        << frame(1, 0, 0x01) + frame(1, 0x02, 0x00) + frame(1, 0, 0x59)
        << QList<qint64>{0, 0, 0, 3, 0} << qint64(0);
    // Queries for heads 2 and 0 count as other-address and get no answer.
    QTest::newRow("queries to other heads are not answered")
        << frame(2, 0, 0x51) + frame(0, 0, 0x53) << QList<qint64>{0, 0, 2, 0, 0} << qint64(0);
    // 300 bytes of 0x5A contain no frame, so each byte counts as garbage.
    QTest::newRow("noise") << QByteArray(300, char(0x5A)) << QList<qint64>{0, 0, 0, 0, 300}
                           << qint64(0);
}

void TestHeadController::countsEveryVerdict()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<qint64>, counts);
    QFETCH(qint64, answers);

    HeadController controller(1);
    QByteArrayList written;
    // The responder records each answer and returns true, so responses and written.size() must
    // agree.
    controller.setResponder([&](const QByteArray &bytes) {
        written << bytes;
        return true;
    });
    int records = 0;
    connect(&controller, &HeadController::frameHandled, this, [&] { ++records; });
    controller.receive(stream);

    const FrameCounters &c = controller.counters();
    QCOMPARE((QList<qint64>{c.accepted, c.checksumErrors, c.otherAddress, c.unknownCommands,
                            c.garbageBytes}),
             counts);
    QCOMPARE(c.responses, answers);
    QCOMPARE(qint64(written.size()), answers);
    // frameHandled must fire at least once for every row, even pure noise.
    QVERIFY(records > 0);
}

QTEST_GUILESS_MAIN(TestHeadController)
#include "tst_headcontroller.moc"
