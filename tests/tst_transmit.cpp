// SPDX-License-Identifier: MIT
#include "standarderror.h"
#include "windowfixture.h"

#include "logbox.h"
#include "statusclock.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

using namespace zelo;

namespace {

// The far end of a line that only reads while the sender makes no headway,
// a little at a time: once the driver's buffer is full, every further frame
// goes out only as room comes free.
class SlowReader
{
public:
    // Most bytes taken per read, just over 73 seven-byte frames.
    static constexpr int kChunk = 512;
    // How long the sender must go without counting a frame before the reader takes a chunk.
    // Reading only then keeps the driver's buffer close to full.
    static constexpr auto kPatience = std::chrono::milliseconds(100);

    // The thread starts in m_thread's initialiser. m_thread is declared after m_done, arrived and
    // stalls, so those exist before the thread first touches them.
    SlowReader(PseudoTerminal &line, const std::atomic<int> &framesSent)
        : m_thread([this, &line, &framesSent] {
              while (!m_done) {
                  // The count before the sleep; if it has not moved since, the sender is taken to
                  // be stuck in a write.
                  const int before = framesSent;
                  std::this_thread::sleep_for(kPatience);
                  // m_done is checked again after the sleep, so no further read starts once finish
                  // has been called.
                  if (framesSent == before && !m_done) {
                      arrived += line.read(kChunk, 50);
                      ++stalls;
                  }
              }
          })
    {}
    // Joins the thread, so it never outlives the object and the line it reads.
    ~SlowReader() { finish(); }

    // Stops reading; `arrived` and `stalls` are the test's from then on.
    void finish()
    {
        // Set before joining so the loop stops at its next check, within one round of sleep and
        // read.
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Written by the thread without a lock; the test may read these only after finish has joined.
    QByteArray arrived;
    int stalls = 0;

private:
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

// Upper-case hex without padding, the form the log uses: 0 gives "0", 300 gives "12C".
QString hex(int value)
{
    return QString::number(value, 16).toUpper();
}

} // namespace

class TestTransmit : public QObject
{
    Q_OBJECT

private slots:
    void sendsFrameLogsLineAndWritesChecksum_data();
    void sendsFrameLogsLineAndWritesChecksum();
    void appendsToWhatTheOperatorTyped();
    void keepsCaretAndView();
    void closedPortShowsBoxAndNotice();
    void refusesFrameThatIsNotWhole_data();
    void refusesFrameThatIsNotWhole();
    void lineThatHangsUpEndsLogLineAndClosesPort();
    void slowLineTakesEveryFrameWhole();
    void lineThatNeverReadsFailsAfterTheWait();
};

void TestTransmit::sendsFrameLogsLineAndWritesChecksum_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("checksumField");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QByteArray>("bytes");

    // Each row gives the field texts, the checksum text the send writes into field 6, the log
    // line, and the bytes on the line. The checksum is the sum of fields 0..5 modulo 255; FF alone
    // gives 255 % 255 = 0.
    QTest::newRow("as at start") << QStringList{"FF", "00", "00", "00", "00", "00", "00"} << "0"
                                 << "FF,0,0,0,0,0,0,\r\n"
                                 << QByteArray::fromHex("ff000000000000");
    // 0xFF + 0x01 + 0x08 + 0x20 = 296, and 296 - 255 = 41 = 0x29. Field 6's old 7F plays no part.
    QTest::newRow("up at 20") << QStringList{"FF", "01", "00", "08", "00", "20", "7F"} << "29"
                              << "FF,1,0,8,0,20,29,\r\n"
                              << QByteArray::fromHex("ff010008002029");
    // 0xFF + 0x01 + 0x80 + 0x7F = 511, and 511 % 255 = 1. The non-hex "zz" in field 6 does not
    // stop the send, since field 6 is only written.
    QTest::newRow("modulo 255") << QStringList{"FF", "01", "00", "80", "7F", "00", "zz"} << "1"
                                << "FF,1,0,80,7F,0,1,\r\n"
                                << QByteArray::fromHex("ff0100807f0001");
    // 0xFF + 0xFE = 509, and 509 % 255 = 254 = FE; an empty checksum field is also simply
    // overwritten.
    QTest::newRow("checksum FE") << QStringList{"FF", "00", "00", "00", "00", "FE", ""} << "FE"
                                 << "FF,0,0,0,0,FE,FE,\r\n"
                                 << QByteArray::fromHex("ff00000000fefe");
    // 0xFF + 0x01 + 0x0A + 0x7F = 393, and 393 - 255 = 138 = 0x8A. "0a" and "007F" stay as typed
    // in their fields but log as A and 7F.
    QTest::newRow("lower case and padded kept")
        << QStringList{"FF", "01", "00", "0a", "00", "007F", "00"} << "8A"
        << "FF,1,0,A,0,7F,8A,\r\n"
        << QByteArray::fromHex("ff01000a007f8a");
}

void TestTransmit::sendsFrameLogsLineAndWritesChecksum()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, checksumField);
    QFETCH(QString, logLine);
    QFETCH(QByteArray, bytes);

    WindowFixture f;
    QVERIFY(f.openPort());
    f.setFieldTexts(fields);
    // Goes through a mouse click on the button, unlike the tests below that call the handler
    // directly.
    QTest::mouseClick(f.window.ui.Command_ZELO_TX, Qt::LeftButton);

    QCOMPARE(f.line.read(7), bytes);
    QCOMPARE(f.window.ui.Text1->text(), logLine);
    QStringList expected = fields;
    expected[6] = checksumField;
    QCOMPARE(f.fieldTexts(), expected); // fields 0..5 keep their text as typed
    QVERIFY(f.boxes.messages.empty());

    // A second send adds a second line and nothing else.
    QTest::mouseClick(f.window.ui.Command_ZELO_TX, Qt::LeftButton);
    QCOMPARE(f.line.read(7), bytes);
    QCOMPARE(f.window.ui.Text1->text(), logLine + logLine);
}

void TestTransmit::appendsToWhatTheOperatorTyped()
{
    WindowFixture f;
    QVERIFY(f.openPort());
    f.window.ui.Text1->setText("note: ");
    f.window.transmit().Command_ZELO_TX_Click();
    // The fixture's starting fields send FF 00 00 00 00 00, checksum 255 % 255 = 0. The line is
    // added right after the typed text, with no separator.
    QCOMPARE(f.window.ui.Text1->text(), QStringLiteral("note: FF,0,0,0,0,0,0,\r\n"));
}

void TestTransmit::keepsCaretAndView()
{
    WindowFixture f;
    QVERIFY(f.openPort());
    f.window.ui.Text1->setText("first line\r\nsecond");
    QTextCursor caret = f.window.ui.Text1->textCursor();
    caret.setPosition(3);
    f.window.ui.Text1->setTextCursor(caret);
    f.window.transmit().Command_ZELO_TX_Click();
    // Appending must not move the caret: it stays at 3, inside "first line".
    QCOMPARE(f.window.ui.Text1->textCursor().position(), 3);

    // A caret at the very end stays where it was too, before the new text.
    caret.movePosition(QTextCursor::End);
    f.window.ui.Text1->setTextCursor(caret);
    // Taken before the send; afterwards the text is longer but the caret must still be here.
    const int end = caret.position();
    f.window.transmit().Command_ZELO_TX_Click();
    QCOMPARE(f.window.ui.Text1->textCursor().position(), end);
}

void TestTransmit::closedPortShowsBoxAndNotice()
{
    WindowFixture f;
    // Non-hex and empty fields, yet the closed port is reported first. The box says "Port not
    // open" rather than naming Adr or C1.
    const QStringList fields{"FF", "G", "", "08", "00", "FFFF", "7F"};
    f.setFieldTexts(fields);
    // The spy is set up before the click so the tick that ends the notice is not missed.
    QSignalSpy ticks(f.window.ui.Timer1, &QTimer::timeout);

    QTest::mouseClick(f.window.ui.Command_ZELO_TX, Qt::LeftButton);

    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QCOMPARE(f.boxes.messages[0].text, QStringLiteral("Port not open"));
    QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
    // The notice takes over the window title, and Timer1 is set to hold it for kNoticeHoldMs.
    QCOMPARE(f.window.windowTitle(), QStringLiteral("immer zuerst Port öffnen"));
    QCOMPARE(f.window.ui.Timer1->interval(), kNoticeHoldMs);
    QCOMPARE(f.fieldTexts(), fields);
    QCOMPARE(f.window.ui.Text1->text(), QString());
    QCOMPARE(f.line.drain(50), QByteArray());

    // The next tick brings the clock back with its one-second period.
    QVERIFY(ticks.wait(kNoticeHoldMs + 1000));
    // Once the tick passes, the notice is gone and the title ends with the port as " COM:1".
    QVERIFY(f.window.windowTitle().endsWith(" COM:1"));
    QCOMPARE(f.window.ui.Timer1->interval(), kClockPeriodMs);
}

void TestTransmit::refusesFrameThatIsNotWhole_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("named");

    // Each row's message must contain the field's label followed by holds and its quoted text; an
    // empty text shows as "".
    QTest::newRow("no value in C2")
        << QStringList{"FF", "01", "00", "x8", "00", "20", "00"} << "C2 holds \"x8\"";
    QTest::newRow("empty STX") << QStringList{"", "01", "00", "08", "00", "20", "00"}
                               << "STX holds \"\"";
    // As in the stepping tests, 8000 is a negative D2, so FF + 01 + 08 + 8000 sums below zero.
    QTest::newRow("negative sum") << QStringList{"FF", "01", "00", "08", "00", "8000", "00"}
                                  << "D2 holds \"8000\"";
    // 4 × 0xFF + 0x01 = 1021, and 1021 + 0x7FFF (32767) = 33788, past 32767.
    QTest::newRow("sum past 32767")
        << QStringList{"FF", "FF", "FF", "FF", "FF", "7FFF", "00"} << "D2 holds \"7FFF\"";
    // 0x100 = 256 does not fit one byte.
    QTest::newRow("D2 above FF") << QStringList{"FF", "01", "00", "08", "00", "100", "00"}
                                 << "D2 holds \"100\"";
}

void TestTransmit::refusesFrameThatIsNotWhole()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, named);

    WindowFixture f;
    QVERIFY(f.openPort());
    f.setFieldTexts(fields);
    f.window.transmit().Command_ZELO_TX_Click();

    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QVERIFY2(f.boxes.messages[0].text.contains(named), qPrintable(f.boxes.messages[0].text));
    QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
    // A refused frame leaves every field as typed; not even field 6 is rewritten.
    QCOMPARE(f.fieldTexts(), fields); // field 6 not rewritten either
    QCOMPARE(f.window.ui.Text1->text(), QString());
    QCOMPARE(f.line.drain(50), QByteArray());
    // A refusal keeps the port open; only a failed write below closes it.
    QVERIFY(f.window.ui.MSComm1->PortOpen());
}

void TestTransmit::lineThatHangsUpEndsLogLineAndClosesPort()
{
    WindowFixture f;
    QVERIFY(f.openPort());
    f.window.transmit().Command_ZELO_TX_Click();
    QCOMPARE(f.line.read(7).size(), 7);

    // The first frame above shows the port worked; after the hang-up, writes fail.
    f.line.hangUp();
    // Capture starts after the first send, so it collects only the failure's report.
    StandardErrorCapture standardError;
    f.window.transmit().Command_ZELO_TX_Click();

    // The reason is the one the device gives for a terminal whose far end hung up.
    const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
    const QStringList lines = f.window.ui.Text1->text().split("\r\n");
    QCOMPARE(lines.size(), 3); // two lines and what follows the last line end
    // The first send's line is a whole frame.
    QCOMPARE(lines[0], QStringLiteral("FF,0,0,0,0,0,0,"));
    // A pseudo-terminal cannot count what it held: that may be lost is said.
    const QString lost = QStringLiteral("what was still queued was thrown away");
    // The failed send's line holds "FF," and then the failure text, ending with CR LF like any
    // other line.
    QCOMPARE(lines[1],
             QStringLiteral("FF,write failed: %1, frame cut short; %2").arg(reason, lost));
    QCOMPARE(lines[2], QString());
    // The same failure goes to standard error as a single line naming the port.
    QCOMPARE(standardError.lines(),
             QStringList{QStringLiteral("zelo: write on COM 1 failed: %1; %2").arg(reason, lost)});
    QVERIFY(f.window.windowTitle().contains("COM 1"));
    // The failure holds the title like a notice, and the port is closed.
    QCOMPARE(f.window.ui.Timer1->interval(), kNoticeHoldMs);
    QVERIFY(!f.window.ui.MSComm1->PortOpen());

    // From then on the port reads closed: the usual closed-port path.
    f.window.transmit().Command_ZELO_TX_Click();
    // back() is the box from this click, the latest one shown.
    QCOMPARE(f.boxes.messages.back().text, QStringLiteral("Port not open"));
}

void TestTransmit::slowLineTakesEveryFrameWhole()
{
    // 5000 frames of 7 bytes, 35000 bytes. The check stalls > 0 below confirms the reader had to
    // free room.
    constexpr int kFrames = 5000;
    WindowFixture f;
    QVERIFY(f.openPort(kFastLine));

    // Frame i carries i in its data bytes, so order and checksum show on the line.
    QByteArray expectedBytes;
    QStringList expectedLines;
    for (int i = 0; i < kFrames; ++i) {
        // The size is given because the head holds zero bytes, which would otherwise end the
        // literal.
        const QByteArray head{"\xFF\x01\x00\x08", 4};
        // i is at most 4999 = 0x1387, so i >> 8 fits one byte. For i = 300, the data bytes are 01
        // 2C, the sum is 255 + 1 + 8 + 1 + 44 = 309, and the checksum is 309 % 255 = 54 = 0x36.
        // The log line is "FF,1,0,8,1,2C,36,".
        const QByteArray frame = head + char(i >> 8) + char(i & 0xFF);
        int sum = 0;
        for (char byte : frame)
            sum += uchar(byte);
        expectedBytes += frame + char(sum % 255);
        expectedLines
            << QStringLiteral("FF,1,0,8,%1,%2,%3,").arg(hex(i >> 8), hex(i & 0xFF), hex(sum % 255));
    }

    // The reader's only sign that the sender is making progress.
    std::atomic<int> framesSent = 0;
    SlowReader reader(f.line, framesSent);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFrames; ++i) {
        f.setFieldTexts({"FF", "01", "00", "08", hex(i >> 8), hex(i & 0xFF)});
        f.window.ui.Command_ZELO_TX->click();
        // Counted after the click returns, so a click blocked in a write holds the count still,
        // and that is what makes the reader read.
        ++framesSent;
    }
    // Includes the waits for room; it is printed below for information only.
    const qint64 sendingMs = clock.elapsed();
    // The thread stops before the test reads, so the two never read the line at once and arrived
    // is final.
    reader.finish();
    // The bytes still missing, read with read's longer 30000 wait.
    const QByteArray arrived =
        reader.arrived + f.line.read(expectedBytes.size() - reader.arrived.size(), 30000);
    qDebug() << kFrames << "frames," << arrived.size() << "bytes sent in" << sendingMs
             << "ms; the reader freed room" << reader.stalls << "times";

    QVERIFY(f.window.ui.MSComm1->PortOpen());
    QVERIFY(f.boxes.messages.empty());
    // The buffer filled at least once, so the run did cover a sender waiting for room.
    QVERIFY(reader.stalls > 0);
    QCOMPARE(arrived.size(), expectedBytes.size());
    // Compared frame by frame in hex, so a failure shows the first frame that went wrong.
    for (int i = 0; i < kFrames; ++i)
        QCOMPARE(arrived.mid(7 * i, 7).toHex(), expectedBytes.mid(7 * i, 7).toHex());
    QStringList lines = f.window.ui.Text1->text().split(QStringLiteral("\r\n"));
    // The log ends with CR LF, so split leaves an empty last element.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines, expectedLines);
}

void TestTransmit::lineThatNeverReadsFailsAfterTheWait()
{
    constexpr auto kWait = std::chrono::milliseconds(300);
    WindowFixture f;
    QVERIFY(f.openPort(kFastLine));
    // The wait a write gets for room; the failure text below gives it as 300 ms.
    f.window.ui.MSComm1->setWriteWait(kWait);

    // Nobody reads: the driver's buffer fills, then one byte waits in vain.
    int frames = 0;
    qint64 lastClickMs = 0;
    // Sends until the port closes on its own. The 100000 bound ends the loop if the line never
    // fills, and the checks below then fail.
    while (f.window.ui.MSComm1->PortOpen() && frames < 100000) {
        QElapsedTimer clock;
        clock.start();
        f.window.ui.Command_ZELO_TX->click();
        // Only the last click's time is kept: that is the click that waited.
        lastClickMs = clock.elapsed();
        ++frames;
    }
    qDebug() << "the line stopped taking bytes in frame" << frames;

    QVERIFY(!f.window.ui.MSComm1->PortOpen());
    QVERIFY(lastClickMs >= kWait.count());
    QVERIFY2(f.window.windowTitle().contains("COM 1"), qPrintable(f.window.windowTitle()));
    QCOMPARE(f.window.ui.Timer1->interval(), kNoticeHoldMs);
    QStringList lines = f.window.ui.Text1->text().split(QStringLiteral("\r\n"));
    // frames + 1 pieces: one line per frame, the cut line last, then the empty piece after the
    // final CR LF.
    QCOMPARE(lines.size(), frames + 1);
    QCOMPARE(lines.takeLast(), QString());
    const QString cut = lines.takeLast();
    // The log's ordinary lines stand for frames handed to the driver; the
    // line that ends the run says that what it still held was lost.
    const QString mark = QStringLiteral("write failed: the line stalled for 300 ms, frame cut "
                                        "short; what was still queued was thrown away");
    QVERIFY2(cut.endsWith(QLatin1Char(',') + mark), qPrintable(cut));
    QVERIFY2(f.window.windowTitle().endsWith(QStringLiteral("thrown away")),
             qPrintable(f.window.windowTitle()));
    // Every frame before the cut one was logged whole.
    QCOMPARE(lines, QStringList(frames - 1, QStringLiteral("FF,0,0,0,0,0,0,")));

    // What reaches the far end comes in order; what the dead line still held
    // was thrown away at the close, so the close did not wait for it.
    const int cutEntries = int(cut.chopped(mark.size()).count(QLatin1Char(',')));
    const QByteArray frame = QByteArray::fromHex("ff000000000000");
    const QByteArray handedOver = frame.repeated(frames - 1) + frame.left(cutEntries - 1);
    const QByteArray arrived = f.line.drain(500);
    // Fewer bytes arrive than were handed over: what the dead line still held was dropped at the
    // close.
    QVERIFY2(arrived.size() < handedOver.size(), qPrintable(QString::number(arrived.size())));
    // What did arrive is an exact prefix of what was handed over, in order and without gaps.
    QCOMPARE(arrived.toHex(), handedOver.left(arrived.size()).toHex());

    // The program goes on: the port reads closed, and opens again.
    f.window.ui.Command_ZELO_TX->click();
    QCOMPARE(f.boxes.messages.back().text, QStringLiteral("Port not open"));
    // The port opens again after the failure, and a whole frame goes out.
    QVERIFY(f.openPort());
    f.window.ui.Command_ZELO_TX->click();
    QCOMPARE(f.line.read(7), frame);
}

// Builds the application object and runs each private slot, with rows from the matching _data
// slot.
QTEST_MAIN(TestTransmit)
#include "tst_transmit.moc"
