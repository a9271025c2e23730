// SPDX-License-Identifier: MIT
#include "fakeline.h"
#include "framesend.h"
#include "pseudoterminal.h"
#include "standarderror.h"

#include "linesettings.h"
#include "localline.h"
#include "portlookup.h"
#include "serialcontrol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QProcess>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelo;

namespace {

// A pseudo-terminal bound as COM 1 in a temporary port directory, and a
// serial layer to open it with.
struct LineOnPortOne {
    // Members are built in declaration order, so the temporary config home exists before bound's
    // initialiser calls line.bindAs(1), and the port, built last, is destroyed first.
    TemporaryConfigHome home;
    PseudoTerminal line;
    // Holds whether the line could be bound as COM 1; tests that must touch the line before
    // opening check it directly, and open() checks it before calling setPortOpen.
    bool bound = line.bindAs(1);
    // A default port starts on COM 1 (see startsClosedOnPortOneAt2400), so opening it reaches the
    // line bound just above.
    SerialControl port;

    // Short-circuits: when binding failed, setPortOpen is never called and open() reports false.
    bool open() { return bound && port.setPortOpen(true).ok(); }
};

// A pseudo-terminal bound as COM 1 and a serial layer that reads the line's
// time from a test's clock and driver.
struct LineOnFakeTime {
    TemporaryConfigHome home;
    PseudoTerminal line;
    bool bound = line.bindAs(1);
    // Declared before port, so the port's constructor gets a built clock, and the port is
    // destroyed before it.
    FakeLineTime time;
    // The port takes the time it paces and measures stalls by from this clock instead of the
    // system's.
    SerialControl port{time};

    bool open() { return bound && port.setPortOpen(true).ok(); }
    // Sends a whole frame through the shared helper sendFrameOn, on this fixture's port.
    bool sendFrame(const QByteArray &frame) { return sendFrameOn(port, frame); }
};

// A pseudo-terminal bound as COM 1 that the serial layer takes for the
// device a test makes up (MadeUpDevice): a UART, a USB adapter, ...
struct LineOnMadeUpDevice {
    // The driver is moved into the made-up device together with the optional UART answer; the
    // other members keep their default initialisers.
    LineOnMadeUpDevice(DeviceDriver driver, std::optional<UartAnswer> uart)
        : device(std::move(driver), uart)
    {}
    TemporaryConfigHome home;
    PseudoTerminal line;
    bool bound = line.bindAs(1);
    // Built before port, which takes a reference to it, so the serial layer sees this device's
    // driver and answers rather than the line's real ones.
    MadeUpDevice device;
    // Only the device is made up here: pace and stall waits run on the system clock.
    SerialControl port{LineClock::systemSource(), device};

    // False without calling setPortOpen when the line could not be bound.
    bool open() { return bound && port.setPortOpen(true).ok(); }
    // The speed the device side runs by its termios.
    speed_t deviceSpeed() const { return terminalMode(line).value_or(TerminalMode{B0}).speed; }
};

// A seven-byte frame shared by the tests that send frames; framesArriveNoFasterThanTheWire counts
// seven bytes per frame to match it.
const QByteArray kFrame = QByteArray::fromHex("ff010008002029");

// What the far end of a full line does while the program waits for room.
enum class FarEnd { ReadsLater, NeverReads, HangsUp };

} // namespace

// Registering FarEnd with Qt's meta-type system lets QTest::addColumn<FarEnd> and QFETCH carry the
// enum through the data rows of fullLineWaitsForRoom.
Q_DECLARE_METATYPE(FarEnd)

class TestSerialControl : public QObject
{
    Q_OBJECT

private slots:
    void startsClosedOnPortOneAt2400();
    // Each slot with a _data twin runs once per row the twin adds, and QFETCH reads that row's
    // columns.
    void lineSettingsText_data();
    void lineSettingsText();
    void opensBoundPortAndWritesEachByte();
    void refusesPortsThatAreNoDevice_data();
    void refusesPortsThatAreNoDevice();
    void portNumberRange_data();
    void portNumberRange();
    void portNumberStaysWhileOpen();
    void settingsTakeEffectOnOpenPort();
    void hungUpLineReadsClosedAtNextWrite();
    void fullLineWaitsForRoom_data();
    void fullLineWaitsForRoom();
    void fullLineStallsOnTheLinesOwnClock();
    void outputNeedsOneByteCharacter();
    void framesArriveNoFasterThanTheWire_data();
    void framesArriveNoFasterThanTheWire();
    void readerAtTheWiresPaceIsNeverDeclaredDead();
    void onlySerialLinesAndTerminalSlaves_data();
    void onlySerialLinesAndTerminalSlaves();
    void opensOnlySerialLines_data();
    void opensOnlySerialLines();
    void lockFileNames_data();
    void lockFileNames();
    void lockFileNameIsTheOneTheSerialLayerTakes();
    void terminalLinkedThroughAProcessIsTheOneItHolds_data();
    void terminalLinkedThroughAProcessIsTheOneItHolds();
    void rateBetweenTheNamedOnesReachesDeviceAndPace();
    void speedTheDeviceRunsMustBeTheOneAskedFor_data();
    void speedTheDeviceRunsMustBeTheOneAskedFor();
    void modeTheDriverRunsIsTheOneTaken_data();
    void modeTheDriverRunsIsTheOneTaken();
    void discardedQueueIsCountedWhereTheCountIsBytes_data();
    void discardedQueueIsCountedWhereTheCountIsBytes();
    void uartDriverIsTheHardwaresNotTheSerialCores();
    void idleLineThatHangsUpIsClosedByTheWatch();
    void failedLineIsClosedWithoutWhatItHolds();
    void closeWaitsForTheDriverWithinItsBound_data();
    void closeWaitsForTheDriverWithinItsBound();
    void closeOnAFullLineThrowsItsQueueAway();
    void accountStartsAfresh_data();
    void accountStartsAfresh();
    void stalledLineSaysWhatItThrewAway_data();
    void stalledLineSaysWhatItThrewAway();
};

// A default-built port opens nothing: it reports itself closed, on COM 1, with the text
// "2400,n,8,1".
void TestSerialControl::startsClosedOnPortOneAt2400()
{
    SerialControl port;
    QVERIFY(!port.PortOpen());
    QCOMPARE(port.CommPort(), qint16(1));
    QCOMPARE(port.Settings(), QStringLiteral("2400,n,8,1"));
}

// Each row gives settings text and either its canonical form or, with the canonical column empty,
// a piece the refusal message must contain.
void TestSerialControl::lineSettingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised"); // empty: refused
    QTest::addColumn<QString>("namedInError");

    QTest::newRow("default") << "2400,n,8,1"
                             << "2400,n,8,1"
                             << "";
    // Parity letters are taken in either case and written back in lower case: "9600,E,7,2" comes
    // back as "9600,e,7,2".
    QTest::newRow("upper-case parity") << "9600,E,7,2"
                                       << "9600,e,7,2"
                                       << "";
    // Blanks around each comma-separated part are dropped, so " 19200 , o , 8 , 1 " becomes
    // "19200,o,8,1".
    QTest::newRow("blanks around parts") << " 19200 , o , 8 , 1 "
                                         << "19200,o,8,1"
                                         << "";
    QTest::newRow("mark and space") << "4800,m,5,1"
                                    << "4800,m,5,1"
                                    << "";
    QTest::newRow("unknown parity") << "2400,x,8,1"
                                    << ""
                                    << "parity \"x\"";
    QTest::newRow("baud not a number") << "fast,n,8,1"
                                       << ""
                                       << "baud rate \"fast\"";
    QTest::newRow("baud zero") << "0,n,8,1"
                               << ""
                               << "baud rate \"0\"";
    QTest::newRow("data bits 9") << "2400,n,9,1"
                                 << ""
                                 << "data bits \"9\"";
    QTest::newRow("stop bits 1.5") << "2400,n,8,1.5"
                                   << ""
                                   << "stop bits \"1.5\"";
    // Text with too few parts is refused by quoting the whole text instead of one field.
    QTest::newRow("three parts") << "2400,n,8"
                                 << ""
                                 << "\"2400,n,8\"";
    QTest::newRow("empty") << ""
                           << ""
                           << "\"\"";
    // Every number of the text is read one way.
    QTest::newRow("leading zeros everywhere") << "02400,n,08,01"
                                              << "2400,n,8,1"
                                              << "";
    // Leading zeros are read as decimal, so stop bits "02" mean 2 and come back as "2".
    QTest::newRow("stop bits 02") << "2400,n,8,02"
                                  << "2400,n,8,2"
                                  << "";
    // A leading plus sign is refused in every numeric field, not only in the baud rate.
    QTest::newRow("signed baud") << "+2400,n,8,1"
                                 << ""
                                 << "baud rate \"+2400\"";
    QTest::newRow("signed data bits") << "2400,n,+8,1"
                                      << ""
                                      << "data bits \"+8\"";
    QTest::newRow("signed stop bits") << "2400,n,8,+1"
                                      << ""
                                      << "stop bits \"+1\"";
    QTest::newRow("stop bits 0") << "2400,n,8,0"
                                 << ""
                                 << "stop bits \"0\"";
    // A digit character from outside ASCII is refused; only the field name is demanded of the
    // message, not its quoted text.
    QTest::newRow("data bits in other digits") << "2400,n,\u0668,1"
                                               << ""
                                               << "data bits";
    // A "0x" prefix is not read as hexadecimal; the baud rate is refused.
    QTest::newRow("hexadecimal baud") << "0x960,n,8,1"
                                      << ""
                                      << "baud rate \"0x960\"";
    // A value that does not fit an int is refused; only the field name is demanded of the message.
    QTest::newRow("baud past any int") << "99999999999,n,8,1"
                                       << ""
                                       << "baud rate";
    // No serial line runs slower than 50 baud or faster than 4,000,000.
    QTest::newRow("baud 1") << "1,n,8,1"
                            << ""
                            << "baud rate \"1\" cannot be set: serial lines run from 50 to "
                               "4000000 baud";
    // The bounds are inclusive: 49 and 4000001 are refused while 50 and 4000000 are taken.
    QTest::newRow("baud 49") << "49,n,8,1"
                             << ""
                             << "baud rate \"49\"";
    QTest::newRow("baud 50, the slowest") << "50,n,8,1"
                                          << "50,n,8,1"
                                          << "";
    QTest::newRow("baud 4000000, the fastest") << "4000000,n,8,1"
                                               << "4000000,n,8,1"
                                               << "";
    QTest::newRow("baud 4000001") << "4000001,n,8,1"
                                  << ""
                                  << "baud rate \"4000001\"";
}

// parseLineSettings yields a variant of a refusal text or LineSettings; taken text is checked by
// formatting it back, so parsing followed by formatting defines the canonical form.
void TestSerialControl::lineSettingsText()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QFETCH(QString, namedInError);

    const auto parsed = parseLineSettings(text);
    if (normalised.isEmpty()) {
        QVERIFY(std::holds_alternative<QString>(parsed));
        // QVERIFY2 prints the actual refusal when it lacks the expected piece.
        QVERIFY2(std::get<QString>(parsed).contains(namedInError),
                 qPrintable(std::get<QString>(parsed)));
    } else {
        QVERIFY(std::holds_alternative<LineSettings>(parsed));
        QCOMPARE(formatLineSettings(std::get<LineSettings>(parsed)), normalised);
    }
}

// Binds the line as COM 2, so the port number must be chosen before opening; the opened port's
// device path must be the line's own slave path.
void TestSerialControl::opensBoundPortAndWritesEachByte()
{
    // Declared first, so it outlives the line and the port, which are destroyed before it.
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QVERIFY(line.bindAs(2));

    SerialControl port;
    QVERIFY(port.setCommPort(2).ok());
    const SerialResult opened = port.setPortOpen(true);
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    QVERIFY(port.PortOpen());
    QCOMPARE(port.devicePath(), line.devicePath());

    const QByteArray frame = QByteArray::fromHex("ff0100080014001d0a0d00");
    // Casting to uchar before QChar keeps bytes from 0x80 up positive, so 0xff becomes QChar 255
    // rather than a negative value; each byte goes out as its own one-character call.
    for (char byte : frame)
        QVERIFY(port.setOutput(QString(QChar(uchar(byte)))).ok());
    // The bytes must come out of the line's far end in the order written, with nothing added.
    QCOMPARE(line.read(frame.size()), frame);

    QVERIFY(port.setPortOpen(false).ok());
    QVERIFY(!port.PortOpen());
}

void TestSerialControl::refusesPortsThatAreNoDevice_data()
{
    QTest::addColumn<QString>("linkTarget"); // empty: no link at all
    QTest::newRow("missing link and no adapter") << "";
    QTest::newRow("link to a plain file") << "file";
    QTest::newRow("link to a folder") << "folder";
    QTest::newRow("dangling link") << "nowhere";
}

// For COM 200 the port directory holds a link to a plain file, a folder or a missing target, or no
// link at all; opening must fail naming "COM 200" and leave the port closed.
void TestSerialControl::refusesPortsThatAreNoDevice()
{
    QFETCH(QString, linkTarget);
    TemporaryConfigHome home;
    QTemporaryDir scratch;
    const QString file = scratch.filePath("plain");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The directory must exist before QFile::link can create the port link inside it.
    QDir().mkpath(portDirectory());
    const int number = 200; // /dev/ttyUSB199 does not exist here
    if (linkTarget == "file")
        QVERIFY(QFile::link(file, portLinkPath(number)));
    else if (linkTarget == "folder")
        QVERIFY(QFile::link(scratch.path(), portLinkPath(number)));
    else if (linkTarget == "nowhere")
        QVERIFY(QFile::link(scratch.filePath("gone"), portLinkPath(number)));

    SerialControl port;
    QVERIFY(port.setCommPort(number).ok());
    const SerialResult opened = port.setPortOpen(true);
    QVERIFY(!opened.ok());
    QVERIFY2(opened.error.contains("COM 200"), qPrintable(opened.error));
    QVERIFY(!port.PortOpen());

    // Reading the file back proves the refused open neither wrote to nor truncated the plain file
    // behind the link.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
}

// Numbers 1 to 255 are taken; 0, negatives, 256 and both qint16 extremes are refused.
void TestSerialControl::portNumberRange_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("16") << 16 << true;
    QTest::newRow("255") << 255 << true;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("256") << 256 << false;
    QTest::newRow("32767") << 32767 << false;
    QTest::newRow("-32768") << -32768 << false;
}

// A refused number leaves CommPort at its default 1, and the message names the number, e.g. "256
// is no port number (1 to 255)".
void TestSerialControl::portNumberRange()
{
    QFETCH(int, number);
    QFETCH(bool, accepted);
    SerialControl port;
    // Every row's value fits in qint16, so the cast passes it unchanged to the setter.
    const SerialResult result = port.setCommPort(qint16(number));
    QCOMPARE(result.ok(), accepted);
    QCOMPARE(port.CommPort(), accepted ? qint16(number) : qint16(1));
    if (!accepted)
        QVERIFY2(
            result.error.contains(QStringLiteral("%1 is no port number (1 to 255)").arg(number)),
            qPrintable(result.error));
}

// While open, a new port number is refused; the port stays open on COM 1.
void TestSerialControl::portNumberStaysWhileOpen()
{
    LineOnPortOne f;
    SerialControl &port = f.port;
    QVERIFY(f.open());
    QVERIFY(!port.setCommPort(2).ok());
    QCOMPARE(port.CommPort(), qint16(1));
    QVERIFY(port.PortOpen());
}

// New settings on an open port reach the device: the test reads the terminal's own mode back and
// finds 9600 baud and two stop bits.
void TestSerialControl::settingsTakeEffectOnOpenPort()
{
    LineOnPortOne f;
    PseudoTerminal &line = f.line;
    SerialControl &port = f.port;
    QVERIFY(f.open());

    const SerialResult changed = port.setSettings("9600,n,8,2");
    QVERIFY2(changed.ok(), qPrintable(changed.error));
    QCOMPARE(port.Settings(), QStringLiteral("9600,n,8,2"));

    QFile device(line.devicePath());
    // A separate read-only descriptor is opened only to give tcgetattr a handle; the termios mode
    // belongs to the terminal, so it shows what the port set.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    termios mode{};
    QCOMPARE(::tcgetattr(device.handle(), &mode), 0);
    QCOMPARE(::cfgetospeed(&mode), speed_t(B9600));
    QVERIFY(mode.c_cflag & CSTOPB);

    // A pseudo-terminal always runs eight data bits without parity: the
    // driver refuses anything else, and the port keeps what it had.
    const SerialResult refused = port.setSettings("9600,n,7,2");
    QVERIFY(!refused.ok());
    QVERIFY2(refused.error.contains("data bits"), qPrintable(refused.error));
    // The refused text leaves the settings text as it was before.
    QCOMPARE(port.Settings(), QStringLiteral("9600,n,8,2"));
    QVERIFY(port.PortOpen());
}

// The first write succeeds; after the far end hangs up, the next write fails naming COM 1, and
// that failure also closes the port.
void TestSerialControl::hungUpLineReadsClosedAtNextWrite()
{
    LineOnPortOne f;
    PseudoTerminal &line = f.line;
    SerialControl &port = f.port;
    QVERIFY(f.open());
    QVERIFY(port.setOutput(QStringLiteral("A")).ok());

    line.hangUp();
    const SerialResult written = port.setOutput(QStringLiteral("B"));
    QVERIFY(!written.ok());
    QVERIFY2(written.error.contains("COM 1"), qPrintable(written.error));
    QVERIFY(!port.PortOpen());
}

void TestSerialControl::fullLineWaitsForRoom_data()
{
    QTest::addColumn<FarEnd>("farEnd");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<bool>("sent");

    // This row expects the byte to go out, so it relies on the default wait kWriteWait outlasting
    // the far end's 300 ms pause.
    QTest::newRow("far end reads after a while")
        << FarEnd::ReadsLater << int(kWriteWait.count()) << true;
    QTest::newRow("far end never reads") << FarEnd::NeverReads << 300 << false;
    // Long enough that only the hang-up can end the wait in time.
    QTest::newRow("far end hangs up during the wait") << FarEnd::HangsUp << 60000 << false;
}

// The driver buffer is filled before opening, so the first byte written finds no room; a second
// thread then reads, hangs up or stays idle after a fixed pause while the main thread times the
// blocked write.
void TestSerialControl::fullLineWaitsForRoom()
{
    QFETCH(FarEnd, farEnd);
    QFETCH(int, waitMs);
    QFETCH(bool, sent);
    constexpr auto kFarEndPause = std::chrono::milliseconds(300);

    LineOnPortOne f;
    QVERIFY(f.bound);
    // The count of fill bytes is kept so the far end knows how many to read and what to expect
    // ahead of the written byte.
    const int filled = f.line.fillDriverBuffer();
    QVERIFY(filled > 0);
    QVERIFY(f.port.setPortOpen(true).ok());
    f.port.setWriteWait(std::chrono::milliseconds(waitMs));

    QByteArray arrived;
    // The thread captures by reference; join() orders its writes to arrived before the checks
    // below read it.
    std::thread far([&] {
        std::this_thread::sleep_for(kFarEndPause);
        if (farEnd == FarEnd::ReadsLater)
            arrived = f.line.read(filled + 1, 30000);
        else if (farEnd == FarEnd::HangsUp)
            f.line.hangUp();
    });
    QElapsedTimer clock;
    clock.start();
    // beginFrame starts the budget that the blocked write draws on.
    f.port.beginFrame();
    const SerialResult written = f.port.setOutput(QStringLiteral("A"));
    // Timing only the write call measures how long the byte waited for room.
    const qint64 waited = clock.elapsed();
    far.join();
    // The wait came out of the frame's budget, which the next bytes share.
    QVERIFY(f.port.lineClock().stallLeft() <= f.port.lineClock().stallBound() - kFarEndPause);

    QVERIFY2(written.ok() == sent, qPrintable(written.error));
    QCOMPARE(f.port.PortOpen(), sent);
    // No row can end the wait before the far end acts, so every row waits at least the pause.
    QVERIFY(waited >= kFarEndPause.count());
    // A sent byte arrives behind the fill bytes, which come back as 'x', so nothing was reordered
    // or dropped.
    if (sent)
        QCOMPARE(arrived, QByteArray(filled, 'x') + 'A');
    else
        QVERIFY2(written.error.contains("COM 1"), qPrintable(written.error));
    // With nobody reading, the write gives up only after the whole row's wait, 300 ms.
    if (farEnd == FarEnd::NeverReads)
        QVERIFY(waited >= waitMs);
    // With a 60000 ms wait, finishing in under 30000 ms shows the hang-up, not the timeout, ended
    // the wait.
    if (farEnd == FarEnd::HangsUp)
        QVERIFY2(waited < waitMs / 2, qPrintable(QString::number(waited)));
}

// The wait for room runs on the line's own clock: on a test's clock, which
// moves only when told, a line nobody reads still spends its stall budget.
void TestSerialControl::fullLineStallsOnTheLinesOwnClock()
{
    // The fake clock moves only when told, so the stall is measured on time the serial layer
    // counts, not wall time.
    LineOnFakeTime f;
    QVERIFY(f.bound);
    QVERIFY(f.line.fillDriverBuffer() > 0);
    QVERIFY(f.open());
    // The wait is set after opening, so it applies to this write.
    f.port.setWriteWait(std::chrono::milliseconds(250));

    f.port.beginFrame();
    const SerialResult written = f.port.setOutput(QStringLiteral("A"));
    // The message gives the set wait in milliseconds, 250 here.
    QCOMPARE(written.error, QStringLiteral("write on COM 1 failed: the line stalled for 250 ms"));
    QVERIFY(!f.port.PortOpen());
    // The whole stall budget ends spent, at zero or below.
    QVERIFY(f.port.lineClock().stallLeft() <= std::chrono::nanoseconds::zero());
}

// Output takes exactly one character from U+0000 to U+00FF: writes while closed, empty text, two
// characters and U+0100 are refused; U+00FF goes out as the single byte 0xFF.
void TestSerialControl::outputNeedsOneByteCharacter()
{
    LineOnPortOne f;
    PseudoTerminal &line = f.line;
    SerialControl &port = f.port;
    QVERIFY(f.bound);
    QVERIFY(!port.setOutput(QStringLiteral("A")).ok()); // closed
    QVERIFY(port.setPortOpen(true).ok());
    QVERIFY(!port.setOutput(QString()).ok());
    QVERIFY(!port.setOutput(QStringLiteral("AB")).ok());
    QVERIFY(!port.setOutput(QString(QChar(0x100))).ok());
    QVERIFY(port.setOutput(QString(QChar(0xFF))).ok());
    // The first byte at the far end is 0xFF, so none of the refused calls put anything on the
    // line.
    QCOMPARE(line.read(1), QByteArray("\xFF"));
}

void TestSerialControl::framesArriveNoFasterThanTheWire_data()
{
    QTest::addColumn<QString>("settings");
    QTest::newRow("1200 baud") << "1200,n,8,1";
    QTest::newRow("2400 baud, two stop bits") << "2400,n,8,2";
}

// However fast they are handed over, the bytes reach the far end no sooner
// than the line could carry them; only one frame may go ahead of the wire.
void TestSerialControl::framesArriveNoFasterThanTheWire()
{
    // Eight frames of seven bytes are 56 bytes, written in a tight loop while a reader stamps each
    // arrival.
    QFETCH(QString, settings);
    constexpr int kFrames = 8;
    constexpr int kBytes = kFrames * 7;
    LineOnPortOne f;
    QVERIFY(f.port.setSettings(settings).ok());
    QVERIFY(f.open());
    // The byte time comes from the same text the port was given, so test and port pace from one
    // value.
    const auto perByte = byteTimeOnTheWire(std::get<LineSettings>(parseLineSettings(settings)));

    std::vector<std::chrono::steady_clock::time_point> arrivals;
    // Taken before any write, so every arrival is measured from a point no later than its own
    // send.
    const auto start = std::chrono::steady_clock::now();
    std::thread far([&] {
        for (int got = 0; got < kBytes;) {
            // An empty read means five seconds passed without a byte; the thread returns, and the
            // count check then fails instead of hanging.
            const QByteArray some = f.line.read(1, 5000);
            if (some.isEmpty())
                return;
            got += int(some.size());
            arrivals.push_back(std::chrono::steady_clock::now());
        }
    });
    for (int i = 0; i < kBytes; ++i)
        QVERIFY(f.port.setOutput(QString(QChar(0x55))).ok());
    far.join();

    QCOMPARE(int(arrivals.size()), kBytes);
    // Bytes up to kBytesAheadOfTheWire are free; from there byte i must arrive at least (i -
    // kBytesAheadOfTheWire) byte times after start, so byte kBytesAheadOfTheWire + 10 needs ten
    // byte times.
    for (int i = kBytesAheadOfTheWire; i < kBytes; ++i)
        QVERIFY2(arrivals[i] - start >= perByte * (i - kBytesAheadOfTheWire),
                 qPrintable(QStringLiteral("byte %1").arg(i)));
}

// A far end that reads exactly as fast as the line carries bytes, through a
// burst larger than the driver's buffer: the sender never runs ahead to fill
// the buffer, so no byte ever waits for room and nothing counts against the
// write wait.
void TestSerialControl::readerAtTheWiresPaceIsNeverDeclaredDead()
{
    // 28 KiB at 230400 baud, the burst the comment above says is larger than the driver's buffer.
    constexpr int kBytes = 28 * 1024;
    const QString settings = QStringLiteral("230400,n,8,1");
    LineOnPortOne f;
    QVERIFY(f.port.setSettings(settings).ok());
    QVERIFY(f.open());
    const auto perByte = byteTimeOnTheWire(std::get<LineSettings>(parseLineSettings(settings)));

    std::atomic<bool> done = false;
    QByteArray arrived;
    std::thread far([&] {
        const auto start = std::chrono::steady_clock::now();
        // done stops the reader early only when the sender gave up; otherwise it runs until every
        // byte has arrived.
        while (!done && arrived.size() < kBytes) {
            // Dividing elapsed time by the byte time gives how many bytes the wire could have
            // carried so far; only that shortfall is read, with a 1 ms timeout.
            const auto due = (std::chrono::steady_clock::now() - start) / perByte;
            if (due > arrived.size())
                arrived += f.line.read(int(due - arrived.size()), 1);
            // Sleeping between reads keeps the reader from getting ahead of the wire's pace.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    f.port.beginFrame(); // one budget for the whole burst
    int sent = 0;
    // Byte values cycle through 0 to 255, each a one-byte character; the loop stops at the first
    // failed write, so sent counts the bytes that went out.
    while (sent < kBytes && f.port.setOutput(QString(QChar(sent % 256))).ok())
        ++sent;
    // Set true only when the burst ended short; after a full burst the reader keeps going until it
    // holds all kBytes.
    done = sent < kBytes;
    far.join();

    QCOMPARE(sent, kBytes);
    QVERIFY(f.port.PortOpen());
    QCOMPARE(arrived.size(), kBytes);
    // Exact equality means not even a short wait for room was charged to the frame's budget.
    QCOMPARE(f.port.lineClock().stallLeft(),
             std::chrono::nanoseconds(f.port.lineClock().stallBound()));
}

void TestSerialControl::onlySerialLinesAndTerminalSlaves_data()
{
    QTest::addColumn<uint>("major");
    QTest::addColumn<uint>("minor");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("pseudo-terminal slave") << 136u << 3u << true;
    QTest::newRow("pseudo-terminal slave, high number") << 143u << 1000u << true;
    QTest::newRow("the operator's terminal /dev/tty") << 5u << 0u << false;
    QTest::newRow("console") << 5u << 1u << false;
    QTest::newRow("pseudo-terminal master /dev/ptmx") << 5u << 2u << false;
    QTest::newRow("virtual console tty1") << 4u << 1u << false;
    QTest::newRow("/dev/null") << 1u << 3u << false;
    QTest::newRow("/dev/zero") << 1u << 5u << false;
    QTest::newRow("/dev/random") << 1u << 8u << false;
    QTest::newRow("no such device") << 4095u << 1u << false;
}

// whyNoSerialLine gives an empty text for an accepted device and the reason for a refused one,
// which QVERIFY2 prints.
void TestSerialControl::onlySerialLinesAndTerminalSlaves()
{
    QFETCH(uint, major);
    QFETCH(uint, minor);
    QFETCH(bool, accepted);
    const QString why = whyNoSerialLine(makedev(major, minor));
    QVERIFY2(why.isEmpty() == accepted, qPrintable(why));

    // An on-board serial port, where the machine has one.
    struct stat port {
    };
    // Where /dev/ttyS0 exists, its real device number must be accepted too; where stat fails, this
    // check is left out.
    if (::stat("/dev/ttyS0", &port) == 0)
        QCOMPARE(whyNoSerialLine(port.st_rdev), QString());
}

void TestSerialControl::opensOnlySerialLines_data()
{
    QTest::addColumn<QString>("target"); // "master"/"slave": through /proc/self/fd
    QTest::addColumn<bool>("opens");

    QTest::newRow("/dev/tty") << "/dev/tty" << false;
    QTest::newRow("/dev/ptmx") << "/dev/ptmx" << false;
    QTest::newRow("/dev/null") << "/dev/null" << false;
    QTest::newRow("/dev/zero") << "/dev/zero" << false;
    QTest::newRow("/dev/random") << "/dev/random" << false;
    QTest::newRow("a terminal's master through /proc") << "master" << false;
    QTest::newRow("a terminal's slave through /proc") << "slave" << true;
}

// For "master" and "slave" the test holds a descriptor and links COM 1 to /proc/<pid>/fd/<n>, so
// the link resolves to whatever that descriptor refers to; the other rows link the device node
// directly.
void TestSerialControl::opensOnlySerialLines()
{
    QFETCH(QString, target);
    QFETCH(bool, opens);
    TemporaryConfigHome home;
    // Every row builds a line, but only the "slave" row opens and links to it.
    PseudoTerminal line;
    QVERIFY(QDir().mkpath(portDirectory()));

    // Stays -1 for the rows that link a path named in the data.
    int held = -1;
    if (target == "master")
        held = ::posix_openpt(O_RDWR | O_NOCTTY);
    else if (target == "slave")
        held = ::open(QFile::encodeName(line.devicePath()).constData(), O_RDWR | O_NOCTTY);
    if (held >= 0)
        target = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(held);
    QVERIFY(QFile::link(target, portLinkPath(1)));

    SerialControl port;
    const SerialResult opened = port.setPortOpen(true);
    // The held descriptor is closed only after the open attempt, so the link resolved while it was
    // valid; the port keeps a descriptor of its own.
    if (held >= 0)
        ::close(held);
    QCOMPARE(port.PortOpen(), opens);
    // An opened slave reports the line's own device path, not the /proc path it was reached
    // through.
    if (opens)
        QCOMPARE(port.devicePath(), line.devicePath());
    else
        QVERIFY2(opened.error.contains("is no serial line"), qPrintable(opened.error));
}

// The rows show the rule: "LCK.." plus the path without "/dev/" and with slashes as underscores,
// so "/dev/pts/3" gives "LCK..pts_3" and "/srv/lines/head" gives "LCK.._srv_lines_head".
void TestSerialControl::lockFileNames_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("lock");

    QTest::newRow("a USB adapter") << "/dev/ttyUSB0"
                                   << "LCK..ttyUSB0";
    QTest::newRow("a pseudo-terminal") << "/dev/pts/3"
                                       << "LCK..pts_3";
    QTest::newRow("outside /dev") << "/srv/lines/head"
                                  << "LCK.._srv_lines_head";
}

// The names the serial layer gives its lock files, wherever it puts them.
void TestSerialControl::lockFileNames()
{
    QFETCH(QString, device);
    QFETCH(QString, lock);
    // Only the name is compared; where the file is put is not part of this check.
    QCOMPARE(lockFileName(device), lock);
}

// The length check for lock file names counts the name the serial layer uses.
void TestSerialControl::lockFileNameIsTheOneTheSerialLayerTakes()
{
    // Only where /run/lock is writable: opening must create the lock under the name lockFileName
    // gives, and closing must remove it.
    if (!QFileInfo(QStringLiteral("/run/lock")).isWritable())
        QSKIP("/run/lock is not writable here, so the serial layer puts its lock file in another "
              "folder of its own choosing (such as /tmp), where this test does not look");
    LineOnPortOne f;
    QVERIFY(f.open());
    const QString lock = QStringLiteral("/run/lock/") + lockFileName(f.line.devicePath());
    QVERIFY2(QFileInfo::exists(lock), qPrintable(lock));
    QVERIFY(f.port.setPortOpen(false).ok());
    QVERIFY(!QFileInfo::exists(lock));
}

void TestSerialControl::terminalLinkedThroughAProcessIsTheOneItHolds_data()
{
    QTest::addColumn<bool>("headEnds");
    QTest::newRow("the head holds its terminal") << false;
    QTest::newRow("the head ended, its number went to another terminal") << true;
}

// A port linked through a process's descriptor, as the virtual head links
// its terminal: it opens the terminal that process holds, locked under the
// terminal's own name. Once the process has let go, the terminal's number
// may go to another program's terminal between the check and the opening;
// that one has the same numbers and node, and must not be opened.
void TestSerialControl::terminalLinkedThroughAProcessIsTheOneItHolds()
{
    // COM 1 is linked through the head's own descriptor, and resolving it first must give the
    // head's terminal path.
    QFETCH(bool, headEnds);
    TemporaryConfigHome home;
    auto head = std::make_unique<PseudoTerminal>();
    QVERIFY(head->bindThroughOwnDescriptor(1));
    const PortDevice device = resolvePortDevice(1);
    QVERIFY2(device.error.isEmpty(), qPrintable(device.error));
    const QString number = head->devicePath();
    QCOMPARE(device.path, number);

    std::unique_ptr<PseudoTerminal> other;
    // Keeping each unwanted terminal alive holds its number, so the next one created is given a
    // higher number and the search moves on.
    std::vector<std::unique_ptr<PseudoTerminal>> lower; // numbers freed meanwhile
    if (headEnds) {
        head.reset();
        // The kernel gives out the lowest free number.
        while (!other && lower.size() < 64) {
            auto next = std::make_unique<PseudoTerminal>();
            if (next->devicePath() == number)
                other = std::move(next);
            else
                lower.push_back(std::move(next));
        }
        // Without a terminal at the same path the swap cannot be staged, so the row is skipped
        // rather than failed.
        if (!other)
            QSKIP("another program took the terminal number first");
    }

    SerialControl port;
    // openChecked gets the PortDevice resolved before the head ended, so it must notice on its own
    // that the process no longer holds that terminal.
    const SerialResult opened = port.openChecked(device);
    if (headEnds) {
        QVERIFY(!opened.ok());
        // The refusal must name the process path the port was linked through.
        QVERIFY2(opened.error.contains(device.openThrough), qPrintable(opened.error));
        QVERIFY(!port.PortOpen());
        return;
    }
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    QCOMPARE(port.devicePath(), number);
    // The lock under the terminal's own name is only looked for where /run/lock is writable.
    if (QFileInfo(QStringLiteral("/run/lock")).isWritable())
        QVERIFY(QFileInfo::exists(QStringLiteral("/run/lock/") + lockFileName(number)));
    port.beginFrame();
    QVERIFY(port.setOutput(QStringLiteral("A")).ok());
    // The byte reaches the head's side, showing the port opened the very terminal the head held.
    QCOMPARE(head->read(1), QByteArray("A"));
}

// A rate that the terminal interface does not name goes to the device as a
// number, and the pace follows what the device reports back.
void TestSerialControl::rateBetweenTheNamedOnesReachesDeviceAndPace()
{
    // 12345 baud is set on an open port and must be taken; the pace then follows byteTimeOnTheWire
    // for 12345,n,8,1.
    LineOnPortOne f;
    QVERIFY(f.open());
    const SerialResult changed = f.port.setSettings("12345,n,8,1");
    QVERIFY2(changed.ok(), qPrintable(changed.error));
    // LineSettings is brace-built in the field order baud rate, parity, data bits, stop bits.
    QCOMPARE(f.port.lineClock().byteTime(), byteTimeOnTheWire({12345, 'n', 8, 1}));

    QFile device(f.line.devicePath());
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    termios mode{};
    QCOMPARE(::tcgetattr(device.handle(), &mode), 0);
    // The device's output speed is no longer the default B2400, so the rate reached the terminal.
    QVERIFY(::cfgetospeed(&mode) != speed_t(B2400));
}

void TestSerialControl::speedTheDeviceRunsMustBeTheOneAskedFor_data()
{
    QTest::addColumn<int>("running");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("taken");

    // The limit is 2 % either way: 2400 × 1.02 = 2448 is taken and 2449 refused, while 115200 ×
    // 0.98 = 112896 is still taken.
    QTest::newRow("exactly") << 2400 << 2400 << true;
    QTest::newRow("2 % fast") << 2448 << 2400 << true;
    QTest::newRow("2 % slow") << 112896 << 115200 << true;
    QTest::newRow("just over 2 % fast") << 2449 << 2400 << false;
    QTest::newRow("a driver's fallback to 9600") << 9600 << 2400 << false;
    QTest::newRow("a UART's fastest instead") << 115200 << 4000000 << false;
    QTest::newRow("a UART's slowest instead") << 110 << 50 << false;
}

// A device that runs another speed than the one asked for is refused; one
// within 2 % runs the line, and the pace follows what it reports.
void TestSerialControl::speedTheDeviceRunsMustBeTheOneAskedFor()
{
    QFETCH(int, running);
    QFETCH(int, asked);
    QFETCH(bool, taken);
    // runsAtRate decides from the running and asked rates alone, with no device involved.
    QCOMPARE(runsAtRate(running, asked), taken);
}

void TestSerialControl::modeTheDriverRunsIsTheOneTaken_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("dropsStopBits");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::addColumn<int>("pacedAt");     // the baud rate the pace follows when taken

    // Every row but the USB adapter's names this on-board UART driver, on the "platform" bus.
    const QString uart = QStringLiteral("serial8250");
    QTest::newRow("16550: 9600, divisor 12") << uart << false << "9600,n,8,1"
                                             << "" << 9600;
    QTest::newRow("16550: 100000 runs 115200")
        << uart << false << "100000,n,8,1"
        << "baud rate 100000 cannot be set on COM 1: the device runs 115200 baud" << 0;
    // 57600 lies more than 2 % below 60000 (60000 × 0.98 = 58800), so the rate is refused.
    QTest::newRow("16550: 60000 runs 57600")
        << uart << false << "60000,n,8,1"
        << "baud rate 60000 cannot be set on COM 1: the device runs 57600 baud" << 0;
    // 9600 lies within 2 % of 9700 (9700 × 0.98 = 9506), so the rate is taken and the pace follows
    // the 9600 the device runs.
    QTest::newRow("16550: 9700 runs 9600, within 2 %") << uart << false << "9700,n,8,1"
                                                       << "" << 9600;
    // A USB adapter may answer with a 16550A too; its own report is believed.
    QTest::newRow("FTDI adapter: 100000") << "ftdi_sio" << false << "100000,n,8,1"
                                          << "" << 100000;
    // With a driver that drops the second stop bit, asking for two is refused; one stop bit on the
    // same driver is taken.
    QTest::newRow("driver that drops the second stop bit")
        << uart << true << "9600,n,8,2"
        << "2 stop bits cannot be set on COM 1: the device does not take them" << 0;
    QTest::newRow("one stop bit on that driver") << uart << true << "9600,n,8,1"
                                                 << "" << 9600;
}

// What the driver reads back decides, on a pseudo-terminal that the serial
// layer takes for a 16550 at a baud base of 115,200 (or a USB adapter): a
// mode it does not run is refused with the reason, and the port keeps what
// it had, on the device too.
void TestSerialControl::modeTheDriverRunsIsTheOneTaken()
{
    QFETCH(QString, driver);
    QFETCH(bool, dropsStopBits);
    QFETCH(QString, settings);
    QFETCH(QString, refusal);
    QFETCH(int, pacedAt);
    // The USB adapter row sits on "usb-serial", every other row on "platform".
    const QString bus = driver == "ftdi_sio" ? QStringLiteral("usb-serial") : "platform";
    // The made-up device answers as a 16550A with a baud base of 115200; the last two fields are
    // zero.
    LineOnMadeUpDevice f({driver, bus}, UartAnswer{kUart16550A, 115200, 0, 0});
    f.device.dropsStopBits = dropsStopBits;
    QVERIFY(f.open());
    // Right after opening, the device runs the default 2400.
    QCOMPARE(f.deviceSpeed(), speed_t(B2400));

    const SerialResult changed = f.port.setSettings(settings);
    // Comparing the whole error text also demands an empty error where the row expects the mode to
    // be taken.
    QCOMPARE(changed.error, refusal);
    QVERIFY(f.port.PortOpen());
    if (refusal.isEmpty()) {
        QCOMPARE(f.port.Settings(), settings);
        auto paced = std::get<LineSettings>(parseLineSettings(settings));
        // The expected pace keeps the asked parity, data and stop bits but uses the baud rate the
        // device runs.
        paced.baudRate = pacedAt;
        QCOMPARE(f.port.lineClock().byteTime(), byteTimeOnTheWire(paced));
    } else {
        // A refused mode leaves the settings text, the device speed and the pace all at the
        // defaults they had.
        QCOMPARE(f.port.Settings(), QStringLiteral("2400,n,8,1"));
        QCOMPARE(f.deviceSpeed(), speed_t(B2400));
        QCOMPARE(f.port.lineClock().byteTime(), byteTimeOnTheWire(kDefaultLineSettings));
    }
}

void TestSerialControl::discardedQueueIsCountedWhereTheCountIsBytes_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("bus");
    QTest::addColumn<int>("told"); // -1: nothing

    QTest::newRow("on-board UART") << "serial8250"
                                   << "platform" << 300;
    QTest::newRow("PCI UART") << "serial"
                              << "pci" << 300;
    QTest::newRow("USB adapter") << "cp210x"
                                 << "usb-serial" << 300;
    QTest::newRow("cdc-acm, which counts buffers") << "cdc_acm"
                                                   << "usb" << -1;
    QTest::newRow("nothing listed: pseudo-terminal, RFCOMM") << ""
                                                             << "" << -1;
    QTest::newRow("a driver nobody knows") << "newfangled"
                                           << "platform" << -1;
}

// Throwing the queue away tells how many bytes went where the driver's count
// is bytes, read before they go; nothing where the count means something else.
void TestSerialControl::discardedQueueIsCountedWhereTheCountIsBytes()
{
    // The line is opened through LocalLine directly, with a made-up device reporting 300 queued
    // bytes; discarding must give that count only for the byte-counting drivers and nothing
    // otherwise.
    QFETCH(QString, driver);
    QFETCH(QString, bus);
    QFETCH(int, told);
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindAs(1));
    const PortDevice device = resolvePortDevice(1);
    QVERIFY2(device.error.isEmpty(), qPrintable(device.error));
    MadeUpDevice madeUp({driver, bus}, std::nullopt);
    madeUp.queued = 300;

    LocalLine::Opened opened = LocalLine::open(device, madeUp, {});
    // An empty line pointer means the open failed; why says what went wrong.
    QVERIFY2(opened.line, qPrintable(opened.why));
    const std::optional<int> discarded = opened.line->discardQueued();
    QCOMPARE(discarded, told < 0 ? std::nullopt : std::optional<int>(told));
    // Whether or not it gives a count, discarding empties the queue in every row.
    QCOMPARE(madeUp.queued, 0);
    // Closed explicitly before the line and the made-up device go out of scope.
    opened.line->close();
}

// On-board ports hang from the serial core's own devices in newer kernels;
// the driver named is the one of the hardware above them.
void TestSerialControl::uartDriverIsTheHardwaresNotTheSerialCores()
{
    // The test runs only where sysfs lists a device for character device 4:64, and skips
    // otherwise.
    const QString listed = QStringLiteral("/sys/dev/char/4:64/device");
    if (!QFileInfo::exists(listed))
        QSKIP("this machine lists no first on-board port");
    const DeviceDriver driver = deviceDriver(::makedev(4, 64));
    // The reported driver must have a name, and neither its bus nor its name may be the serial
    // core's own "serial-base" or "port".
    QVERIFY(!driver.name.isEmpty());
    QVERIFY2(driver.bus != QLatin1String("serial-base"), qPrintable(driver.bus));
    QVERIFY2(driver.name != QLatin1String("port"), qPrintable(driver.name));
}

// The far end goes away while nothing is sent: the watch closes the port,
// says why, and the lock goes with it.
void TestSerialControl::idleLineThatHangsUpIsClosedByTheWatch()
{
    LineOnPortOne f;
    QVERIFY(f.open());
    // While the far end is still there, watching succeeds and leaves the port open.
    QVERIFY(f.port.watchLine().ok());
    QVERIFY(f.port.PortOpen());
    // Read before the hang-up, so the later check only demands the lock's removal where this
    // process held one.
    const bool locked = lockedByThisProcess(f.line.devicePath());

    f.line.hangUp();
    const SerialResult watched = f.port.watchLine();
    QVERIFY(!watched.ok());
    QCOMPARE(watched.error,
             QStringLiteral("COM 1 (%1) closed: the line hung up").arg(f.line.devicePath()));
    QVERIFY(!f.port.PortOpen());
    if (locked)
        QVERIFY(!lockedByThisProcess(f.line.devicePath()));
    // Calling watchLine again on the closed port succeeds.
    QVERIFY(f.port.watchLine().ok()); // a closed port has nothing to watch
}

// A line declared stalled is closed at once: what it still holds is thrown
// away, not left for the kernel's close to wait on.
void TestSerialControl::failedLineIsClosedWithoutWhatItHolds()
{
    LineOnPortOne f;
    QVERIFY(f.bound);
    // The fill must succeed, and its size is the yardstick for what leaks out after the close.
    const int filled = f.line.fillDriverBuffer();
    QVERIFY(filled > 0);
    QVERIFY(f.port.setPortOpen(true).ok());
    // 300 ms with nobody reading ends in a stall, which closes the port.
    f.port.setWriteWait(std::chrono::milliseconds(300));

    f.port.beginFrame();
    const SerialResult written = f.port.setOutput(QStringLiteral("A"));
    QVERIFY(!written.ok());
    QVERIFY2(written.error.contains("stalled"), qPrintable(written.error));
    QVERIFY(!f.port.PortOpen());
    // Fewer bytes than were filled reach the far end, so the queue was discarded, not delivered at
    // close.
    const QByteArray arrived = f.line.drain(300);
    QVERIFY2(arrived.size() < filled, qPrintable(QString::number(arrived.size())));
}

void TestSerialControl::closeWaitsForTheDriverWithinItsBound_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("clearsAfterMs"); // -1: never

    // Each row gives the queue count the driver reports and when it clears, or -1 for a count that
    // never falls.
    QTest::newRow("the driver empties") << 7 << 40;
    QTest::newRow("cdc-acm's 10,240 until the transfer is done") << 10240 << 80;
    QTest::newRow("a count that never falls") << 10240 << -1;
}

// "close" lets the last frame go out first, within its wire time and the
// stall bound, whatever the driver answers.
void TestSerialControl::closeWaitsForTheDriverWithinItsBound()
{
    // The frame is sent first, then the made-up time reports the row's queue count; close must
    // wait for it only up to drainBound, counted on the fake clock.
    QFETCH(int, reported);
    QFETCH(int, clearsAfterMs);
    LineOnFakeTime f;
    QVERIFY(f.open());
    QVERIFY(f.sendFrame(kFrame));
    // std::nullopt stands for a count that never falls.
    f.time.report(reported, clearsAfterMs < 0 ? std::nullopt
                                              : std::optional<std::chrono::nanoseconds>(
                                                    std::chrono::milliseconds(clearsAfterMs)));
    const auto bound = f.port.lineClock().drainBound();
    // Only sleeps during the close are counted, taken as the difference from this value.
    const auto sleptBefore = f.time.slept;

    // Captures standard error for the close, so any warning it prints can be compared.
    StandardErrorCapture standardError;
    QVERIFY(f.port.setPortOpen(false).ok());
    QVERIFY(!f.port.PortOpen());
    const auto slept = f.time.slept - sleptBefore;
    QVERIFY(slept <= bound);
    if (clearsAfterMs < 0) {
        // A count that never falls uses the whole bound and leaves exactly one warning line naming
        // the port and its device path.
        QCOMPARE(slept, bound);
        // Shown nowhere on screen, but not kept quiet.
        QCOMPARE(standardError.lines(),
                 QStringList{QStringLiteral("zelo: COM 1 (%1) did not drain in time: what was "
                                            "still queued was thrown away")
                                 .arg(f.line.devicePath())});
    } else {
        // A queue that clears lets the frame reach the far end, and nothing is printed.
        QCOMPARE(f.line.read(kFrame.size()), kFrame);
        QCOMPARE(standardError.lines(), QStringList());
    }
}

// A line that has not drained within the bound counts as stalled: "close"
// throws away what it still holds instead of leaving it to the kernel's
// close to wait on.
void TestSerialControl::closeOnAFullLineThrowsItsQueueAway()
{
    LineOnFakeTime f;
    QVERIFY(f.bound);
    const int filled = f.line.fillDriverBuffer();
    QVERIFY(filled > 0);
    // The buffer is filled before opening, so the port starts with a full queue.
    QVERIFY(f.open());
    // The fake clock reports 10240 queued bytes, so the close finds the line still holding data.
    f.time.report(10240);

    QVERIFY(f.port.setPortOpen(false).ok());
    QVERIFY(!f.port.PortOpen());
    // Close succeeds, but fewer than the filled bytes reach the far end: the queue was thrown
    // away.
    const QByteArray arrived = f.line.drain(300);
    QVERIFY2(arrived.size() < filled, qPrintable(QString::number(arrived.size())));
}

void TestSerialControl::accountStartsAfresh_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("closed") << "close";
    QTest::newRow("far end gone while idle") << "hang up";
    QTest::newRow("new settings") << "settings";
}

// After a burst at 50 baud the account holds more than a second of wire
// time; on close and on new settings it starts afresh.
void TestSerialControl::accountStartsAfresh()
{
    QFETCH(QString, event);
    LineOnFakeTime f;
    // The settings are set before opening, so the port opens at 50 baud.
    QVERIFY(f.port.setSettings("50,n,8,1").ok());
    QVERIFY(f.open());
    for (int i = 0; i < 3; ++i)
        QVERIFY(f.sendFrame(kFrame));
    QVERIFY(f.port.lineClock().wireTimeLeft() > std::chrono::seconds(1));
    // The account also values a reported queue of 10240 above zero before the event.
    QVERIFY(f.port.lineClock().queuedWorth(10240) > 0);

    if (event == "close") {
        QVERIFY(f.port.setPortOpen(false).ok());
    } else if (event == "hang up") {
        f.line.hangUp();
        // The hang-up is noticed through watchLine, whose failure closes the port.
        QVERIFY(!f.port.watchLine().ok());
    } else {
        QVERIFY(f.port.setSettings("9600,n,8,1").ok());
        // The new settings also move the pace to the 9600 byte time.
        QCOMPARE(f.port.lineClock().byteTime(), byteTimeOnTheWire({9600, 'n', 8, 1}));
    }
    QCOMPARE(f.port.lineClock().wireTimeLeft(), std::chrono::nanoseconds::zero());
    QCOMPARE(f.port.lineClock().queuedWorth(10240), 0);
}

void TestSerialControl::stalledLineSaysWhatItThrewAway_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("bus");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("lost");

    // Queued counts are turned into frames of seven bytes: 10 bytes are about 1.4 frames, which
    // the message gives as about 2.
    QTest::newRow("a UART with a frame and a half queued")
        << "serial8250"
        << "platform" << 10 << "10 queued bytes (about 2 frames) were thrown away";
    // Only 21 bytes were written in three frames, so a count of 4088 is reported as 21 bytes,
    // about 3 frames.
    QTest::newRow("a USB adapter's count beyond what ZELO wrote")
        << "ftdi_sio"
        << "usb-serial" << 4088 << "21 queued bytes (about 3 frames) were thrown away";
    // Where the count is a buffer size, no number is given, only that the queue was thrown away.
    QTest::newRow("cdc-acm, which answers with buffer sizes")
        << "cdc_acm"
        << "usb" << 10240 << "what was still queued was thrown away";
}

// A far end that stopped reading: the frames in the driver's buffer stand in
// the log as sent, so the failure says that they never left.
void TestSerialControl::stalledLineSaysWhatItThrewAway()
{
    // Three frames go out first, then the buffer is filled and the made-up device reports the
    // row's queue; the next write stalls after 250 ms, and the failure must name both the stall
    // and what was thrown away.
    QFETCH(QString, driver);
    QFETCH(QString, bus);
    QFETCH(int, queued);
    QFETCH(QString, lost);
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindAs(1));
    FakeLineTime time;
    MadeUpDevice madeUp({driver, bus}, std::nullopt);
    // The port gets the fake clock and the made-up device, so stalls are counted on the fake clock
    // and the queue count comes from the row.
    SerialControl port(time, madeUp);
    port.setWriteWait(std::chrono::milliseconds(250));
    QVERIFY(port.setPortOpen(true).ok());
    for (int frame = 0; frame < 3; ++frame)
        QVERIFY(sendFrameOn(port, kFrame));
    // The fill comes after the frames, so the frames are already in the log as sent when the line
    // stops.
    QVERIFY(line.fillDriverBuffer() > 0);
    madeUp.queued = queued;

    port.beginFrame();
    // A single U+00FF character, which goes out as one byte.
    const SerialResult failed = port.setOutput(QStringLiteral("\xff"));
    QVERIFY(!port.PortOpen());
    QCOMPARE(failed.cause, QStringLiteral("the line stalled for 250 ms"));
    QCOMPARE(failed.lost, lost);
    // The full message joins the prefix, the cause and the lost part, with "; " between the cause
    // and the lost part.
    QCOMPARE(failed.error,
             QStringLiteral("write on COM 1 failed: the line stalled for 250 ms; ") + lost);
    // The failure also empties the made-up device's queue.
    QCOMPARE(madeUp.queued, 0);
}

// Runs the test class without a GUI application; the moc include that follows is needed because
// TestSerialControl is declared with Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestSerialControl)
#include "tst_serialcontrol.moc"
