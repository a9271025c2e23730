// SPDX-License-Identifier: MIT
// Cutting a byte stream into frames.

#include "headframes.h"

#include "framereader.h"

#include <QTest>

using namespace zelo::camsim;

namespace {

// Pieces as "frame FF 01 ...", "checksum ...", "garbage ...", adjacent
// garbage joined, since how a garbage run is split depends on the reads.
QStringList describe(const std::vector<FrameReader::Piece> &pieces)
{
    // Runs of adjacent Garbage pieces are merged into one line. Every Frame or ChecksumError piece
    // first flushes the pending run, and a final flush emits any garbage at the end.
    QStringList out;
    QByteArray garbage;
    const auto flushGarbage = [&] {
        if (!garbage.isEmpty())
            out << QStringLiteral("garbage ") + hex(garbage);
        garbage.clear();
    };
    for (const auto &piece : pieces) {
        switch (piece.kind) {
        case FrameReader::Piece::Kind::Garbage:
            garbage += piece.bytes;
            break;
        case FrameReader::Piece::Kind::Frame:
            flushGarbage();
            out << QStringLiteral("frame ") + hex(piece.bytes);
            break;
        case FrameReader::Piece::Kind::ChecksumError:
            flushGarbage();
            out << QStringLiteral("checksum ") + hex(piece.bytes);
            break;
        }
    }
    flushGarbage();
    return out;
}

} // namespace

class TestFrameReader : public QObject
{
    Q_OBJECT

private slots:
    void cutsFrames_data();
    void cutsFrames();
    void cutsFramesSplitAcrossReads_data();
    void cutsFramesSplitAcrossReads();
};

void TestFrameReader::cutsFrames_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QByteArray>("pending");

    const QByteArray up = fromHex("FF 01 00 08 00 14 1D");
    const QByteArray stop = fromHex("FF 01 00 00 00 00 01");
    QTest::newRow("valid frame") << up << QStringList{"frame FF 01 00 08 00 14 1D"} << QByteArray();
    QTest::newRow("wrong checksum") << fromHex("FF 01 00 08 00 14 1E")
                                    << QStringList{"checksum FF 01 00 08 00 14 1E"} << QByteArray();
    QTest::newRow("garbage then frame")
        << fromHex("11 22 33") + up << QStringList{"garbage 11 22 33", "frame FF 01 00 08 00 14 1D"}
        << QByteArray();
    // A checksum piece always shows seven bytes starting at a sync byte. Reading then resumes at
    // the next FF inside those seven bytes, here the fifth, so the real frame is still found.
    QTest::newRow("short frame then frame")
        << fromHex("FF 01 00 08") + up
        << QStringList{"checksum FF 01 00 08 FF 01 00", "frame FF 01 00 08 00 14 1D"}
        << QByteArray();
    QTest::newRow("two frames back to back")
        << up + stop << QStringList{"frame FF 01 00 08 00 14 1D", "frame FF 01 00 00 00 00 01"}
        << QByteArray();
    QTest::newRow("speed byte FF inside a frame")
        << fromHex("FF 01 00 02 FF 00 03") << QStringList{"frame FF 01 00 02 FF 00 03"}
        << QByteArray();
    // When the bad seven bytes hold no other FF, all of them are used up and nothing after the
    // sync is reported as garbage.
    QTest::newRow("bad frame without sync inside, then frame")
        << fromHex("FF 01 00 08 00 14 00") + up
        << QStringList{"checksum FF 01 00 08 00 14 00", "frame FF 01 00 08 00 14 1D"}
        << QByteArray();
    QTest::newRow("bad frame, garbage, frame")
        << fromHex("FF 01 00 08 00 14 00 42") + up
        << QStringList{"checksum FF 01 00 08 00 14 00", "garbage 42", "frame FF 01 00 08 00 14 1D"}
        << QByteArray();
    // Each extra FF starts a bad seven-byte window. Reading moves forward one FF at a time until
    // the real frame lines up.
    QTest::newRow("extra sync bytes before a frame")
        << fromHex("FF FF FF") + up
        << QStringList{"checksum FF FF FF FF 01 00 08", "checksum FF FF FF 01 00 08 00",
                       "checksum FF FF 01 00 08 00 14", "frame FF 01 00 08 00 14 1D"}
        << QByteArray();
    // Fewer than seven bytes after a sync are held in pending rather than reported.
    QTest::newRow("unfinished frame waits")
        << fromHex("FF 01 00") << QStringList{} << fromHex("FF 01 00");
    // Bytes with no sync among them are reported as garbage straight away; none are held back.
    QTest::newRow("garbage without sync goes at once")
        << fromHex("00 01 02 FE") << QStringList{"garbage 00 01 02 FE"} << QByteArray();
    QTest::newRow("frame then unfinished one")
        << up + fromHex("FF 01") << QStringList{"frame FF 01 00 08 00 14 1D"} << fromHex("FF 01");
    QTest::newRow("nothing") << QByteArray() << QStringList{} << QByteArray();
}

void TestFrameReader::cutsFrames()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, pieces);
    QFETCH(QByteArray, pending);

    FrameReader reader;
    QCOMPARE(describe(reader.feed(stream)), pieces);
    QCOMPARE(reader.pending(), pending);
}

void TestFrameReader::cutsFramesSplitAcrossReads_data()
{
    QTest::addColumn<int>("chunk");
    // Read sizes below, at and above the seven-byte frame length, so frames and bad windows fall
    // across read boundaries in many different ways.
    for (int chunk : {1, 2, 3, 4, 6, 7, 8, 13})
        QTest::addRow("%d bytes a read", chunk) << chunk;
}

void TestFrameReader::cutsFramesSplitAcrossReads()
{
    QFETCH(int, chunk);
    // Per the expected list, frame() puts an FF in front, pads missing bytes with zeros and
    // appends the checksum, so frame(1, 0, 0x00) becomes FF 01 00 00 00 00 01.
    const QByteArray stream = fromHex("13 37") + frame(1, 0, 0x08, 0, 0x14) + fromHex("FF 01 00") +
                              frame(1, 0, 0x00) + fromHex("FF 01 00 51 00 00 00 AA BB") +
                              frame(2, 0, 0x51) + frame(1, 0, 0x02, 0xFF, 0);
    // The short "FF 01 00" runs into the next frame and becomes a bad window. Reading resumes at
    // that frame's FF, so the frame is still found.
    const QStringList expected{"garbage 13 37",
                               "frame FF 01 00 08 00 14 1D",
                               "checksum FF 01 00 FF 01 00 00",
                               "frame FF 01 00 00 00 00 01",
                               "checksum FF 01 00 51 00 00 00",
                               "garbage AA BB",
                               "frame FF 02 00 51 00 00 53",
                               "frame FF 01 00 02 FF 00 03"};

    FrameReader reader;
    std::vector<FrameReader::Piece> pieces;
    // mid() clips at the end of the stream, so the last read may be shorter than chunk.
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const auto got = reader.feed(stream.mid(at, chunk));
        pieces.insert(pieces.end(), got.begin(), got.end());
    }
    QCOMPARE(describe(pieces), expected);
    // The stream ends on a complete frame, so no bytes may be left waiting.
    QVERIFY(reader.pending().isEmpty());
}

QTEST_GUILESS_MAIN(TestFrameReader)
#include "tst_framereader.moc"
