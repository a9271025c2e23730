// SPDX-License-Identifier: MIT
// Bursts of clicks queued faster than the line carries them, by every path
// into a send, against far ends that keep up, drain slowly or stop: every
// click sends its frame whole and in order, and sends never stack deeper
// than the bound.

#include "queuedinput.h"
#include "windowfixture.h"

#include "logbox.h"
#include "transmit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

using namespace zelo;

namespace {

// How the operator presses the button, over and over.
enum class Press {
    QueuedMouse,  // press and release events queued before the first is taken
    QueuedSpace,  // Space pressed and released on the focused button, queued
    ChainedMouse, // each click queues the next one before its send starts
};

enum class FarEnd { KeepsUp, DrainsSlowly, Stops };

// The button under test, by the path it takes into a send.
enum class Path { TX, Up, ZoomIn, PlusOnDataOne, MinusOnDataTwo };

QAbstractButton *buttonFor(HAUPT &window, Path path)
{
    switch (path) {
    case Path::TX:
        return window.ui.Command_ZELO_TX;
    case Path::Up:
        return window.ui.Command1_ZELO[3];
    case Path::ZoomIn:
        return window.ui.Command1_ZELO[5];
    case Path::PlusOnDataOne:
        return window.ui.Command_PLUS[4];
    case Path::MinusOnDataTwo:
        return window.ui.Command_MINUS[5];
    }
    return nullptr;
}

// The far end of the line on a thread of its own.
class FarEndReader
{
public:
    FarEndReader(PseudoTerminal &line, FarEnd mode)
        : m_thread([this, &line, mode] {
              while (!m_done) {
                  if (mode == FarEnd::KeepsUp)
                      m_arrived += line.read(4096, 10);
                  else if (mode == FarEnd::DrainsSlowly) {
                      // Far slower than the line: the driver's buffer fills.
                      m_arrived += line.read(64, 10);
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  } else
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  count = m_arrived.size();
              }
          })
    {}
    ~FarEndReader() { finish(); }

    // Stops reading; returns everything that arrived.
    QByteArray finish()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_arrived;
    }

    std::atomic<qsizetype> count = 0;

private:
    QByteArray m_arrived;
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

QString logLineOf(const QByteArray &frame)
{
    QString line;
    for (char byte : frame)
        line += QString::number(uchar(byte), 16).toUpper() + QLatin1Char(',');
    return line;
}

bool isWholeFrame(const QByteArray &frame)
{
    int sum = 0;
    for (int i = 0; i < ChecksumField; ++i)
        sum += uchar(frame[i]);
    return frame.size() == kFrameLength && uchar(frame[0]) == 0xFF &&
           uchar(frame[ChecksumField]) == sum % 255;
}

// Runs the event loop until `done` holds or `timeoutMs` passed; unlike
// QTest::qWaitFor it does not sleep between passes, so clicks that queue
// the next one keep coming.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace

Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(FarEnd)
Q_DECLARE_METATYPE(Path)

class TestBurst : public QObject
{
    Q_OBJECT

private slots:
    void everyClickSendsItsFrame_data();
    void everyClickSendsItsFrame();
    void stoppedFarEndEndsTheBurstCleanly();
};

void TestBurst::everyClickSendsItsFrame_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<Press>("press");
    QTest::addColumn<FarEnd>("farEnd");
    QTest::addColumn<int>("clicks");

    QTest::newRow("TX, queued mouse") << Path::TX << Press::QueuedMouse << FarEnd::KeepsUp << 2000;
    QTest::newRow("TX, Space on the focused button")
        << Path::TX << Press::QueuedSpace << FarEnd::KeepsUp << 2000;
    QTest::newRow("TX, clicks that keep coming")
        << Path::TX << Press::ChainedMouse << FarEnd::KeepsUp << 2000;
    // More bytes than the driver's buffer holds, so the sends wait for room.
    QTest::newRow("UP, far end drains slowly")
        << Path::Up << Press::QueuedMouse << FarEnd::DrainsSlowly << 3000;
    QTest::newRow("Z+, Space") << Path::ZoomIn << Press::QueuedSpace << FarEnd::KeepsUp << 2000;
    QTest::newRow("+ under D1, far end drains slowly")
        << Path::PlusOnDataOne << Press::ChainedMouse << FarEnd::DrainsSlowly << 3000;
    QTest::newRow("- under D2, Space") << Path::MinusOnDataTwo << Press::QueuedSpace
                                       << FarEnd::KeepsUp << 200; // D2 stays a byte for 255
}

void TestBurst::everyClickSendsItsFrame()
{
    QFETCH(Path, path);
    QFETCH(Press, press);
    QFETCH(FarEnd, farEnd);
    QFETCH(int, clicks);

    WindowFixture f;
    QVERIFY(f.openPort(kFastLine));
    QAbstractButton *button = buttonFor(f.window, path);
    if (path == Path::MinusOnDataTwo)
        f.window.ui.Text_B0[5]->setText(QStringLiteral("FF"));
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    button->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QCOMPARE(QApplication::focusWidget(), button);

    FarEndReader reader(f.line, farEnd);
    int taken = 0;
    std::function<void()> clickNext = [&] {
        if (++taken < clicks)
            QTimer::singleShot(0, &f.window, clickNext);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    switch (press) {
    case Press::QueuedMouse:
        for (int i = 0; i < clicks; ++i)
            queueMouseClick(button);
        break;
    case Press::QueuedSpace:
        for (int i = 0; i < clicks; ++i)
            queueSpace(QApplication::focusWidget());
        break;
    case Press::ChainedMouse:
        QTimer::singleShot(0, &f.window, clickNext);
        break;
    }
    const int expectedBytes = clicks * kFrameLength;
    QVERIFY(runUntil(
        [&] { return f.window.ui.Text1->text().count(QStringLiteral("\r\n")) >= clicks; }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return reader.count >= expectedBytes; }, 10000));
    const QByteArray arrived = reader.finish();

    qDebug() << clicks << "clicks, sends nested" << f.window.transmit().deepestNesting() << "deep";
    QVERIFY(f.window.transmit().deepestNesting() <= kDeepestNesting);
    QVERIFY(f.window.ui.MSComm1->PortOpen());
    QVERIFY(f.boxes.messages.empty());
    QCOMPARE(arrived.size(), expectedBytes);
    QStringList lines = f.window.ui.Text1->text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), clicks);
    for (int i = 0; i < clicks; ++i) {
        const QByteArray frame = arrived.mid(i * kFrameLength, kFrameLength);
        QVERIFY2(isWholeFrame(frame), qPrintable(QString::number(i) + ": " + frame.toHex(' ')));
        QCOMPARE(lines[i], logLineOf(frame));
    }
    // A stepper's frames differ click by click: they went out in click order.
    if (path == Path::MinusOnDataTwo)
        QCOMPARE(lines.last(), logLineOf(QByteArray::fromHex("ff000000003737")));
}

void TestBurst::stoppedFarEndEndsTheBurstCleanly()
{
    constexpr int kClicks = 4000; // more bytes than the driver's buffer holds
    WindowFixture f;
    QVERIFY(f.openPort(kFastLine));
    f.window.ui.MSComm1->setWriteWait(std::chrono::milliseconds(300));
    for (int i = 0; i < kClicks; ++i)
        queueMouseClick(f.window.ui.Command_ZELO_TX);
    QVERIFY(runUntil(
        [&] {
            return f.window.ui.Text1->text().count(QStringLiteral("\r\n")) +
                       int(f.boxes.messages.size()) >=
                   kClicks;
        },
        60000));

    // Whole frames until the line stalled, one frame cut short, and every
    // later click met a closed port.
    QStringList lines = f.window.ui.Text1->text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.takeLast(), QString());
    const QString cut = lines.takeLast();
    QVERIFY2(
        cut.endsWith(QStringLiteral("write failed: the line stalled for 300 ms, frame cut short; "
                                    "what was still queued was thrown away")),
        qPrintable(cut));
    QCOMPARE(lines, QStringList(lines.size(), QStringLiteral("FF,0,0,0,0,0,0,")));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(int(f.boxes.messages.size()), kClicks - int(lines.size()) - 1);
    for (const auto &message : f.boxes.messages)
        QCOMPARE(message.text, QStringLiteral("Port not open"));
    QVERIFY(f.window.transmit().deepestNesting() <= kDeepestNesting);
    QVERIFY(!f.window.ui.MSComm1->PortOpen());
}

QTEST_MAIN(TestBurst)
#include "tst_burst.moc"
