// SPDX-License-Identifier: MIT
#include "headlesslines.h"
#include "pseudoterminal.h"

#include "framereader.h"
#include "headcommand.h"
#include "headcontroller.h"
#include "headmodel.h"
#include "ptylink.h"

#include "serial/portdirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace zelo::camsim;

namespace {

// A frame with its checksum, worked out here rather than by the code under test.
QByteArray frame(int address, int command1, int command2, int data1 = 0, int data2 = 0)
{
    QByteArray bytes;
    for (int b : {0xFF, address, command1, command2, data1, data2})
        bytes.append(char(b));
    bytes.append(char((address + command1 + command2 + data1 + data2) % 255));
    return bytes;
}

zelo::FrameBytes frameBytes(const QByteArray &bytes)
{
    zelo::FrameBytes out{};
    for (int i = 0; i < int(out.size()); ++i)
        out[std::size_t(i)] = std::uint8_t(bytes.at(i));
    return out;
}

QByteArray fromHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Pieces as "frame FF 01 ...", "checksum ...", "garbage ...", adjacent
// garbage joined, since how a garbage run is split depends on the reads.
QStringList describe(const std::vector<FrameReader::Piece> &pieces)
{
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

// Applies `command` and lets `ms` pass.
void run(HeadModel &head, const QByteArray &command, qint64 ms)
{
    QCOMPARE(head.apply(frameBytes(command)).verdict, Verdict::Accepted);
    head.advance(ms);
}

bool isLink(const QString &path)
{
    struct stat entry {
    };
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISLNK(entry.st_mode);
}

// Opens the device behind `link` as a controller would, writes, and reads
// `answerSize` bytes back if asked to; then closes it again.
QByteArray talk(const QString &link, const QByteArray &bytes, int answerSize = 0)
{
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return "open failed";
    QByteArray answer;
    if (::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size()) {
        QElapsedTimer clock;
        clock.start();
        while (answer.size() < answerSize && clock.elapsed() < 5000) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                answer.append(buffer, n);
        }
    }
    ::close(fd);
    return answer;
}

} // namespace

class TestCamSim : public QObject
{
    Q_OBJECT

private slots:
    void cutsFrames_data();
    void cutsFrames();
    void cutsFramesSplitAcrossReads_data();
    void cutsFramesSplitAcrossReads();
    void decodesCommands_data();
    void decodesCommands();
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
    void framesForOtherAddressesChangeNothing_data();
    void framesForOtherAddressesChangeNothing();
    void answersQueries_data();
    void answersQueries();
    void countsEveryVerdict_data();
    void countsEveryVerdict();
    void bindsPortOrRefuses_data();
    void bindsPortOrRefuses();
    void lineIsCleanForEachController_data();
    void lineIsCleanForEachController();
    void headlessProgramOverPty();
    void programRefusesLiveDevice();
    void killedProgramsLinkLeadsNowhere();
};

void TestCamSim::cutsFrames_data()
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
    QTest::newRow("bad frame without sync inside, then frame")
        << fromHex("FF 01 00 08 00 14 00") + up
        << QStringList{"checksum FF 01 00 08 00 14 00", "frame FF 01 00 08 00 14 1D"}
        << QByteArray();
    QTest::newRow("bad frame, garbage, frame")
        << fromHex("FF 01 00 08 00 14 00 42") + up
        << QStringList{"checksum FF 01 00 08 00 14 00", "garbage 42", "frame FF 01 00 08 00 14 1D"}
        << QByteArray();
    QTest::newRow("extra sync bytes before a frame")
        << fromHex("FF FF FF") + up
        << QStringList{"checksum FF FF FF FF 01 00 08", "checksum FF FF FF 01 00 08 00",
                       "checksum FF FF 01 00 08 00 14", "frame FF 01 00 08 00 14 1D"}
        << QByteArray();
    QTest::newRow("unfinished frame waits")
        << fromHex("FF 01 00") << QStringList{} << fromHex("FF 01 00");
    QTest::newRow("garbage without sync goes at once")
        << fromHex("00 01 02 FE") << QStringList{"garbage 00 01 02 FE"} << QByteArray();
    QTest::newRow("frame then unfinished one")
        << up + fromHex("FF 01") << QStringList{"frame FF 01 00 08 00 14 1D"} << fromHex("FF 01");
    QTest::newRow("nothing") << QByteArray() << QStringList{} << QByteArray();
}

void TestCamSim::cutsFrames()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, pieces);
    QFETCH(QByteArray, pending);

    FrameReader reader;
    QCOMPARE(describe(reader.feed(stream)), pieces);
    QCOMPARE(reader.pending(), pending);
}

void TestCamSim::cutsFramesSplitAcrossReads_data()
{
    QTest::addColumn<int>("chunk");
    for (int chunk : {1, 2, 3, 4, 6, 7, 8, 13})
        QTest::addRow("%d bytes a read", chunk) << chunk;
}

void TestCamSim::cutsFramesSplitAcrossReads()
{
    QFETCH(int, chunk);
    const QByteArray stream = fromHex("13 37") + frame(1, 0, 0x08, 0, 0x14) + fromHex("FF 01 00") +
                              frame(1, 0, 0x00) + fromHex("FF 01 00 51 00 00 00 AA BB") +
                              frame(2, 0, 0x51) + frame(1, 0, 0x02, 0xFF, 0);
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
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const auto got = reader.feed(stream.mid(at, chunk));
        pieces.insert(pieces.end(), got.begin(), got.end());
    }
    QCOMPARE(describe(pieces), expected);
    QVERIFY(reader.pending().isEmpty());
}

void TestCamSim::decodesCommands_data()
{
    QTest::addColumn<int>("command1");
    QTest::addColumn<int>("command2");
    QTest::addColumn<QString>("name");
    const QList<std::tuple<int, int, const char *>> table{
        {0x00, 0x00, "stop"},       {0x00, 0x08, "up"},        {0x00, 0x10, "down"},
        {0x00, 0x04, "left"},       {0x00, 0x02, "right"},     {0x00, 0x0C, "upLeft"},
        {0x00, 0x0A, "upRight"},    {0x00, 0x14, "downLeft"},  {0x00, 0x12, "downRight"},
        {0x00, 0x20, "zoomIn"},     {0x00, 0x40, "zoomOut"},   {0x00, 0x80, "focusFar"},
        {0x01, 0x00, "focusNear"},  {0x00, 0x03, "setPreset"}, {0x00, 0x05, "clearPreset"},
        {0x00, 0x07, "callPreset"}, {0x00, 0x51, "queryPan"},  {0x00, 0x53, "queryTilt"},
        {0x00, 0x55, "queryZoom"},  {0x00, 0x01, "unknown"},   {0x00, 0x28, "unknown"},
        {0x00, 0x59, "unknown"},    {0x01, 0x08, "unknown"},   {0x02, 0x00, "unknown"},
        {0xFF, 0xFF, "unknown"},    {0x00, 0x06, "unknown"},
    };
    for (const auto &[c1, c2, name] : table)
        QTest::addRow("%02X %02X", c1, c2) << c1 << c2 << QString::fromLatin1(name);
}

void TestCamSim::decodesCommands()
{
    QFETCH(int, command1);
    QFETCH(int, command2);
    QFETCH(QString, name);
    QCOMPARE(QString::fromLatin1(
                 commandName(decodeCommand(std::uint8_t(command1), std::uint8_t(command2)))),
             name);
}

void TestCamSim::movesWhileCommandedAndStops_data()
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
    QTest::newRow("left 10 wraps below 0") << 0x04 << 10 << 0 << 1000 << 35000 << 0;
    QTest::newRow("up-right 30/10") << 0x0A << 30 << 10 << 1000 << 3000 << 1000;
    QTest::newRow("up-left 5/40") << 0x0C << 5 << 40 << 1000 << 35500 << 4000;
    QTest::newRow("down-right 16/16") << 0x12 << 16 << 16 << 2000 << 3200 << -3200;
    QTest::newRow("down-left 1/2") << 0x14 << 1 << 2 << 3000 << 35700 << -600;
    QTest::newRow("speed 100 is the top") << 0x02 << 100 << 0 << 1000 << 10000 << 0;
    QTest::newRow("speed 0x65 capped") << 0x02 << 0x65 << 0 << 1000 << 10000 << 0;
    QTest::newRow("speed 0xFF capped") << 0x02 << 0xFF << 0 << 1000 << 10000 << 0;
    QTest::newRow("speed 0 stands") << 0x0A << 0 << 0 << 5000 << 0 << 0;
}

void TestCamSim::movesWhileCommandedAndStops()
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

    run(head, frame(1, 0, 0x00, panSpeed, tiltSpeed), 5000);
    QVERIFY(!head.isMoving());
    QCOMPARE(head.pan(), pan);
    QCOMPARE(head.tilt(), tilt);
}

void TestCamSim::panWrapsWhateverTheSteps_data()
{
    QTest::addColumn<int>("command2");
    QTest::addColumn<int>("totalMs");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<int>("pan");

    QTest::newRow("right past 360 at once") << 0x02 << 4000 << 4000 << 4000;
    QTest::newRow("right past 360 in ticks") << 0x02 << 4000 << 40 << 4000;
    QTest::newRow("right past 360 in odd ticks") << 0x02 << 4000 << 33 << 4000;
    QTest::newRow("right to exactly 360") << 0x02 << 3600 << 20 << 0;
    QTest::newRow("left below 0 at once") << 0x04 << 4000 << 4000 << 32000;
    QTest::newRow("left below 0 by 1 ms") << 0x04 << 4000 << 1 << 32000;
    QTest::newRow("many turns right") << 0x02 << 100000 << 100000 << 28000;
    QTest::newRow("many turns left in ticks") << 0x04 << 100000 << 50 << 8000;
}

void TestCamSim::panWrapsWhateverTheSteps()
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
    QVERIFY(head.pan() >= 0 && head.pan() < 36000);
}

void TestCamSim::tiltAndLensStayWithinLimits_data()
{
    QTest::addColumn<QByteArrayList>("commands"); // each applied, then 1 s passes
    QTest::addColumn<int>("tilt");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("focus");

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
    QTest::newRow("back down from +90")
        << QByteArrayList{up, up, frame(1, 0, 0x10, 0, 10)} << 8000 << 0 << 0;
    QTest::newRow("zoom in a second") << QByteArrayList{zoomIn} << 0 << 250 << 0;
    QTest::newRow("zoom in to the end")
        << QByteArrayList{zoomIn, zoomIn, zoomIn, zoomIn, zoomIn} << 0 << 1000 << 0;
    QTest::newRow("zoom out from the end")
        << QByteArrayList{zoomIn, zoomIn, zoomIn, zoomIn, zoomOut} << 0 << 750 << 0;
    QTest::newRow("zoom out stops at wide") << QByteArrayList{zoomOut, zoomOut} << 0 << 0 << 0;
    QTest::newRow("focus far") << QByteArrayList{far, far} << 0 << 0 << 500;
    QTest::newRow("focus near stops at the end") << QByteArrayList{far, near, near} << 0 << 0 << 0;
    QTest::newRow("focus far stops at the end")
        << QByteArrayList{far, far, far, far, far, far} << 0 << 0 << 1000;
}

void TestCamSim::tiltAndLensStayWithinLimits()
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
    QVERIFY(head.zoomFactor() >= 1.0 && head.zoomFactor() <= 20.0);
}

void TestCamSim::motionFrameReplacesStandingMotion()
{
    HeadModel head;
    run(head, frame(1, 0, 0x08, 0, 10), 1000);
    QCOMPARE(head.tilt(), 1000);
    run(head, frame(1, 0, 0x20), 1000);
    QCOMPARE(head.tilt(), 1000);
    QCOMPARE(head.zoom(), 250);
    QCOMPARE(head.tiltDirection(), 0);
    run(head, frame(1, 0, 0x02, 10, 0), 1000);
    QCOMPARE(head.zoom(), 250);
    QCOMPARE(head.pan(), 1000);
    run(head, frame(1, 1, 0x00), 1000);
    QCOMPARE(head.focus(), 0);
    run(head, frame(1, 0, 0x80), 1000);
    // Stop ends the lens motion too.
    run(head, frame(1, 0, 0x00), 1000);
    QCOMPARE(head.focus(), 250);
    QVERIFY(!head.isMoving());
}

void TestCamSim::presetsStoreCallAndClear_data()
{
    QTest::addColumn<int>("id");
    for (int id : {0, 1, 42, 128, 255})
        QTest::addRow("preset %d", id) << id;
}

void TestCamSim::presetsStoreCallAndClear()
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

    HeadModel::Outcome set = head.apply(frameBytes(frame(1, 0, 0x03, 0, id)));
    QCOMPARE(set.verdict, Verdict::Accepted);
    QCOMPARE(head.presetCount(), 1);

    // Elsewhere: pan 300°, tilt +40°, zoom 0.
    run(head, frame(1, 0, 0x0C, 90, 60), 1000);
    run(head, frame(1, 0, 0x40), 3000);
    run(head, frame(1, 0, 0x00), 0);
    QCOMPARE(head.pan(), 30000);
    QCOMPARE(head.tilt(), 4000);

    run(head, frame(1, 0, 0x07, 0, id), 100);
    QCOMPARE(head.presetTarget(), std::optional<int>(id));
    QVERIFY(head.isMoving());
    head.advance(10000);
    QCOMPARE(head.pan(), 3000);
    QCOMPARE(head.tilt(), -2000);
    QCOMPARE(head.zoom(), 500);
    QVERIFY(!head.isMoving());
    QCOMPARE(head.presetTarget(), std::optional<int>());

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
    QCOMPARE(head.pan(), 8000);
    QVERIFY(!head.presetTarget());
}

void TestCamSim::presetTravelTakesShortWayRound()
{
    HeadModel head;
    run(head, frame(1, 0, 0x04, 10, 0), 1000); // 350°
    run(head, frame(1, 0, 0x03, 0, 9), 0);
    run(head, frame(1, 0, 0x02, 20, 0), 1000); // 10°
    QCOMPARE(head.pan(), 1000);
    run(head, frame(1, 0, 0x07, 0, 9), 100); // 100°/s the short way: left
    QCOMPARE(head.pan(), 0);
    head.advance(100);
    QCOMPARE(head.pan(), 35000);
    QVERIFY(!head.presetTarget());
}

void TestCamSim::framesForOtherAddressesChangeNothing_data()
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

void TestCamSim::framesForOtherAddressesChangeNothing()
{
    QFETCH(int, headAddress);
    QFETCH(int, frameAddress);
    QFETCH(bool, accepted);

    HeadModel head(static_cast<std::uint8_t>(headAddress));
    const QByteArrayList commands{frame(frameAddress, 0, 0x08, 0, 0x14),
                                  frame(frameAddress, 0, 0x03, 0, 1), frame(frameAddress, 0, 0x51),
                                  frame(frameAddress, 0, 0x20)};
    for (const QByteArray &command : commands) {
        const HeadModel::Outcome outcome = head.apply(frameBytes(command));
        QCOMPARE(outcome.verdict, accepted ? Verdict::Accepted : Verdict::OtherAddress);
        QCOMPARE(outcome.response.has_value(), accepted && command.at(3) == 0x51);
        head.advance(1000);
    }
    QCOMPARE(head.isMoving(), accepted);
    QCOMPARE(head.presetCount(), accepted ? 1 : 0);
    // Up stands through the preset and the query, until zoom replaces it.
    QCOMPARE(head.tilt(), accepted ? 6000 : 0);
}

void TestCamSim::answersQueries_data()
{
    QTest::addColumn<int>("headAddress");
    QTest::addColumn<QByteArray>("motion"); // applied first, then `ms` pass
    QTest::addColumn<int>("ms");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("answer");

    const QByteArray still = frame(1, 0, 0x00);
    QTest::newRow("pan at 0") << 1 << still << 0 << frame(1, 0, 0x51)
                              << fromHex("FF 01 00 59 00 00 5A");
    QTest::newRow("pan 123.45°") << 1 << frame(1, 0, 0x02, 50, 0) << 2469 << frame(1, 0, 0x51)
                                 << fromHex("FF 01 00 59 30 39 C3");
    QTest::newRow("tilt +45.5°") << 1 << frame(1, 0, 0x08, 0, 10) << 4550 << frame(1, 0, 0x53)
                                 << fromHex("FF 01 00 5B 11 C6 34");
    QTest::newRow("tilt -90° as two's complement")
        << 1 << frame(1, 0, 0x10, 0, 100) << 10000 << frame(1, 0, 0x53)
        << fromHex("FF 01 00 5B DC D8 12");
    QTest::newRow("zoom 500") << 1 << frame(1, 0, 0x20) << 2000 << frame(1, 0, 0x55)
                              << fromHex("FF 01 00 5D 01 F4 54");
    QTest::newRow("zoom 1000") << 1 << frame(1, 0, 0x20) << 60000 << frame(1, 0, 0x55)
                               << fromHex("FF 01 00 5D 03 E8 4A");
    QTest::newRow("answer carries the head's address")
        << 7 << frame(7, 0, 0x00) << 0 << frame(7, 0, 0x51) << fromHex("FF 07 00 59 00 00 60");
}

void TestCamSim::answersQueries()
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
    const QByteArray got(reinterpret_cast<const char *>(outcome.response->data()), 7);
    QCOMPARE(hex(got), hex(answer));
    // Asking moves nothing.
    QCOMPARE(head.isMoving(), motion.at(3) != 0);
}

void TestCamSim::countsEveryVerdict_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<qint64>>("counts"); // accepted, checksum, other, unknown, garbage
    QTest::addColumn<qint64>("answers");

    QTest::newRow("one of each") << fromHex("00 11") + frame(1, 0, 0x08, 0, 1) +
                                        fromHex("FF 01 00 08 00 14 1E") + frame(2, 0, 0x08) +
                                        frame(1, 0, 0x28) + frame(1, 0, 0x51)
                                 << QList<qint64>{2, 1, 1, 1, 2} << qint64(1);
    QTest::newRow("unknown commands only")
        << frame(1, 0, 0x01) + frame(1, 0x02, 0x00) + frame(1, 0, 0x59)
        << QList<qint64>{0, 0, 0, 3, 0} << qint64(0);
    QTest::newRow("queries to other heads are not answered")
        << frame(2, 0, 0x51) + frame(0, 0, 0x53) << QList<qint64>{0, 0, 2, 0, 0} << qint64(0);
    QTest::newRow("noise") << QByteArray(300, char(0x5A)) << QList<qint64>{0, 0, 0, 0, 300}
                           << qint64(0);
}

void TestCamSim::countsEveryVerdict()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<qint64>, counts);
    QFETCH(qint64, answers);

    HeadController controller(1);
    QByteArrayList written;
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
    QVERIFY(records > 0);
}

void TestCamSim::bindsPortOrRefuses_data()
{
    QTest::addColumn<QString>("existing"); // what COM 9 is before
    QTest::addColumn<bool>("bound");
    QTest::newRow("nothing there") << "" << true;
    QTest::newRow("dangling link") << "dangling" << true;
    QTest::newRow("link to a plain file") << "file" << true;
    QTest::newRow("link to a folder") << "folder" << true;
    QTest::newRow("link to a live terminal") << "terminal" << false;
    QTest::newRow("plain file, no link") << "plain" << false;
}

void TestCamSim::bindsPortOrRefuses()
{
    QFETCH(QString, existing);
    QFETCH(bool, bound);

    TemporaryConfigHome home;
    QTemporaryDir scratch;
    PseudoTerminal terminal;
    const QString link = zelo::portLinkPath(9);
    const QString file = scratch.filePath("keep");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    if (!existing.isEmpty())
        QVERIFY(QDir().mkpath(zelo::portDirectory()));
    if (existing == "dangling")
        QVERIFY(QFile::link(scratch.filePath("gone"), link));
    else if (existing == "file")
        QVERIFY(QFile::link(file, link));
    else if (existing == "folder")
        QVERIFY(QFile::link(scratch.path(), link));
    else if (existing == "terminal")
        QVERIFY(terminal.bindAs(9));
    else if (existing == "plain")
        QVERIFY(QFile::copy(file, link));
    const QString before = QFile::symLinkTarget(link);

    {
        PtyLink pty;
        QString error;
        QCOMPARE(pty.open(9, &error), bound);
        if (bound) {
            QVERIFY(isLink(link));
            // Through this process's own hold on the device, not to the device.
            QCOMPARE(QFile::symLinkTarget(link), pty.linkTarget());
            QVERIFY(pty.linkTarget().startsWith(QStringLiteral("/proc/%1/fd/").arg(::getpid())));
            QCOMPARE(QFileInfo(link).canonicalFilePath(), pty.devicePath());
            QVERIFY(QFileInfo(pty.devicePath()).exists());
        } else {
            QVERIFY2(error.contains(link), qPrintable(error));
            QCOMPARE(QFile::symLinkTarget(link), before);
            QVERIFY(QFileInfo::exists(link));
        }
    }
    // Only a link it made goes when it ends.
    QCOMPARE(QFileInfo::exists(link) || isLink(link), !bound);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
}

void TestCamSim::lineIsCleanForEachController_data()
{
    QTest::addColumn<QString>("leftBehind"); // by the controller before
    QTest::newRow("nothing") << "";
    QTest::newRow("exclusive mode") << "exclusive";
    QTest::newRow("a cooked line") << "cooked";
    QTest::newRow("an unread answer") << "answer";
}

void TestCamSim::lineIsCleanForEachController()
{
    QFETCH(QString, leftBehind);
    TemporaryConfigHome home;
    PtyLink link;
    QString error;
    QVERIFY2(link.open(5, &error), qPrintable(error));
    QSignalSpy peers(&link, &PtyLink::peerChanged);
    QByteArray received;
    connect(&link, &PtyLink::received, this, [&](const QByteArray &bytes) { received += bytes; });
    QVERIFY(!link.isPeerPresent());
    QVERIFY(!link.write(fromHex("FF 01 00 59 00 00 5A")));

    const QByteArray path = QFile::encodeName(link.linkPath());
    int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    QTRY_VERIFY(link.isPeerPresent());
    if (leftBehind == "exclusive") {
        QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
    } else if (leftBehind == "cooked") {
        termios cooked{};
        QCOMPARE(::tcgetattr(fd, &cooked), 0);
        cooked.c_lflag |= ICANON | ECHO;
        cooked.c_iflag |= ICRNL | IXON;
        cooked.c_oflag |= OPOST | ONLCR;
        QCOMPARE(::tcsetattr(fd, TCSANOW, &cooked), 0);
    } else if (leftBehind == "answer") {
        QVERIFY(link.write(fromHex("FF 01 00 59 00 00 5A")));
    }
    ::close(fd);
    QTRY_VERIFY(!link.isPeerPresent());
    QCOMPARE(peers.size(), 2);

    // The next controller, again and again, finds a raw, shared, empty line.
    for (int round = 0; round < 3; ++round) {
        received.clear();
        fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        int exclusive = -1;
        QCOMPARE(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
        QCOMPARE(exclusive, 0);
        termios mode{};
        QCOMPARE(::tcgetattr(fd, &mode), 0);
        QCOMPARE(mode.c_lflag & (ICANON | ECHO), tcflag_t(0));
        QCOMPARE(mode.c_oflag & OPOST, tcflag_t(0));
        char stale[16];
        QCOMPARE(::read(fd, stale, sizeof stale), ssize_t(-1));
        QCOMPARE(errno, EAGAIN);

        const QByteArray bytes = fromHex("FF 0A 0D 11 13 03 7F 00 FF");
        QCOMPARE(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ::close(fd);
        QTRY_COMPARE(received, bytes);
        QTRY_VERIFY(!link.isPeerPresent());
    }
}

void TestCamSim::headlessProgramOverPty()
{
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(ZELO_CAMSIM_PROGRAM), {"--headless", "--port", "12"});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    const QJsonObject ready = nextEvent(program, "ready");
    QVERIFY2(!ready.isEmpty(), program.readAllStandardError().constData());
    const QString link = config.path() + "/zelo/ports/COM12";
    QCOMPARE(ready.value("port").toInt(), 12);
    QCOMPARE(ready.value("link").toString(), link);
    QVERIFY(QFile::symLinkTarget(link).startsWith(
        QStringLiteral("/proc/%1/fd/").arg(program.processId())));
    QCOMPARE(QFileInfo(link).canonicalFilePath(), ready.value("device").toString());

    // A controller opens, writes and closes, more than once.
    QCOMPARE(talk(link, frame(1, 0, 0x08, 0, 0x14)), QByteArray());
    QJsonObject line = nextEvent(program, "frame");
    QCOMPARE(line.value("bytes").toString(), QStringLiteral("FF 01 00 08 00 14 1D"));
    QCOMPARE(line.value("verdict").toString(), QStringLiteral("accepted"));
    QCOMPARE(line.value("command").toString(), QStringLiteral("up"));
    QCOMPARE(line.value("tiltSpeed").toInt(), 0x14);
    QCOMPARE(line.value("state").toObject().value("tiltDirection").toInt(), 1);
    QCOMPARE(line.value("counters").toObject().value("accepted").toInt(), 1);

    QCOMPARE(talk(link, fromHex("42 FF 01 00 08 00 14 1E") + frame(1, 0, 0x00)), QByteArray());
    QCOMPARE(nextEvent(program, "frame").value("verdict").toString(), QStringLiteral("garbage"));
    QCOMPARE(nextEvent(program, "frame").value("verdict").toString(),
             QStringLiteral("checksum error"));
    line = nextEvent(program, "frame");
    QCOMPARE(line.value("command").toString(), QStringLiteral("stop"));
    QCOMPARE(line.value("state").toObject().value("moving").toBool(), false);

    for (int round = 0; round < 3; ++round) {
        const QByteArray answer = talk(link, frame(1, 0, 0x51), 7);
        QCOMPARE(hex(answer), QStringLiteral("FF 01 00 59 00 00 5A"));
        line = nextEvent(program, "frame");
        QCOMPARE(line.value("response").toString(), QStringLiteral("FF 01 00 59 00 00 5A"));
        QCOMPARE(line.value("responseDropped").toBool(), false);
    }

    program.terminate(); // SIGTERM
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!isLink(link));
}

void TestCamSim::programRefusesLiveDevice()
{
    TemporaryConfigHome home;
    PseudoTerminal terminal;
    QVERIFY(terminal.bindAs(13));
    const QString link = zelo::portLinkPath(13);

    QProcess program;
    program.start(QStringLiteral(ZELO_CAMSIM_PROGRAM), {"--headless", "--port", "13"});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(program.exitCode() != 0);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(error.contains(link), qPrintable(error));
    QVERIFY(program.readAllStandardOutput().isEmpty());
    QCOMPARE(QFile::symLinkTarget(link), terminal.devicePath());
}

void TestCamSim::killedProgramsLinkLeadsNowhere()
{
    TemporaryConfigHome home;
    const QString link = zelo::portLinkPath(14);
    const auto startHead = [](QProcess &program) {
        program.start(QStringLiteral(ZELO_CAMSIM_PROGRAM), {"--headless", "--port", "14"});
        return nextEvent(program, "ready");
    };

    QProcess first;
    const QJsonObject ready = startHead(first);
    QVERIFY2(!ready.isEmpty(), first.readAllStandardError().constData());
    QCOMPARE(zelo::resolvePortDevice(14).path, ready.value("device").toString());

    // A second head on the same number leaves the live one alone.
    QProcess second;
    second.start(QStringLiteral(ZELO_CAMSIM_PROGRAM), {"--headless", "--port", "14"});
    QVERIFY(second.waitForFinished(10000));
    QVERIFY(second.exitCode() != 0);
    QCOMPARE(QFileInfo(link).canonicalFilePath(), ready.value("device").toString());

    first.kill(); // SIGKILL: the link stays behind
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(isLink(link));
    const zelo::PortDevice stale = zelo::resolvePortDevice(14);
    QVERIFY(stale.path.isEmpty());
    QVERIFY2(stale.error.contains(link), qPrintable(stale.error));

    // The next head on the number replaces the dead link.
    QProcess third;
    const QJsonObject again = startHead(third);
    QVERIFY2(!again.isEmpty(), third.readAllStandardError().constData());
    QCOMPARE(zelo::resolvePortDevice(14).path, again.value("device").toString());
    QCOMPARE(hex(talk(link, frame(1, 0, 0x51), 7)), QStringLiteral("FF 01 00 59 00 00 5A"));
    third.terminate();
    QVERIFY(third.waitForFinished(10000));
    QVERIFY(!isLink(link));
}

QTEST_GUILESS_MAIN(TestCamSim)
#include "tst_camsim.moc"
