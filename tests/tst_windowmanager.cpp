// SPDX-License-Identifier: MIT
// Both windows on a real X server under a real window manager (openbox), as
// tests/under-openbox starts them: centred as the operator sees them, frame
// and title bar included. Margins are measured on the X server's own windows.
#include "pseudoterminal.h"
#include "windowtest.h"

#include "centring.h"
#include "haupt.h"
#include "hilfe1.h"
#include "module1.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>

using namespace zelo;

namespace {

// A window manager on a busy machine may take seconds to map a new window;
// the wait ends as soon as it is shown.
constexpr int kExposeWaitMs = 30000;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The first number the pattern captures, in decimal or 0x hexadecimal; 0 if none.
qint64 number(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(1).toLongLong(nullptr, 0) : 0;
}

// The outermost window the window manager made around the client: what the
// operator sees, title bar and border included.
QRect frameOnScreen(qint64 client)
{
    qint64 window = client;
    for (int depth = 0; depth < 8; ++depth) {
        const QString tree = run("xwininfo", {"-tree", "-id", QString::number(window)});
        const qint64 root = number(tree, R"(Root window id: (0x[0-9a-f]+))");
        const qint64 parent = number(tree, R"(Parent window id: (0x[0-9a-f]+))");
        if (!root || !parent)
            return {};
        if (parent == root)
            break;
        window = parent;
    }
    const QString info = run("xwininfo", {"-id", QString::number(window)});
    return QRect(int(number(info, R"(Absolute upper-left X:\s+(-?\d+))")),
                 int(number(info, R"(Absolute upper-left Y:\s+(-?\d+))")),
                 int(number(info, R"(Width:\s+(\d+))")), int(number(info, R"(Height:\s+(\d+))")));
}

struct Margins {
    int above, below, left, right;
};

// The margins of a client's frame to the screen's edges, in device pixels.
Margins marginsOf(qint64 client)
{
    const QRect frame = frameOnScreen(client);
    const QString root = run("xwininfo", {"-root"});
    const int width = int(number(root, R"(Width:\s+(\d+))"));
    const int height = int(number(root, R"(Height:\s+(\d+))"));
    return {frame.top(), height - 1 - frame.bottom(), frame.left(), width - 1 - frame.right()};
}

QString describe(const Margins &m)
{
    return QString("above %1, below %2, left %3, right %4")
        .arg(m.above)
        .arg(m.below)
        .arg(m.left)
        .arg(m.right);
}

// Centred to a pixel or two, both ways.
bool centred(const Margins &m)
{
    return m.above > 0 && m.left > 0 && qAbs(m.above - m.below) <= 2 && qAbs(m.left - m.right) <= 2;
}

// Whether the window manager has put a frame around the window.
bool framed(QWidget *window)
{
    const QRect frame = frameOnScreen(qint64(window->winId()));
    return frame.isValid() && frame.size() != window->size() * window->devicePixelRatio();
}

} // namespace

class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void mainWindowFrameIsCentred();
    void helpWindowFrameIsCentredEachTimeItIsCreated();
    void frameThatComesLateLeavesTheWindowWhereItIs();
    void programStartsFromAWaylandSessionWithoutWarningAndCentred();
};

void TestWindowManager::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TestScreen::checkDensity();
}

void TestWindowManager::cleanup()
{
    if (HILFE1 *window = HILFE1::instance())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindowManager::mainWindowFrameIsCentred()
{
    TemporaryConfigHome home;
    QPointer<HAUPT> window = Module1_Main();
    QVERIFY(QTest::qWaitForWindowExposed(window, kExposeWaitMs));
    QTRY_VERIFY(framed(window));
    const qint64 id = qint64(window->winId());
    QTRY_VERIFY2(centred(marginsOf(id)), qPrintable(describe(marginsOf(id))));
    qInfo("main window frame %s", qPrintable(describe(marginsOf(id))));
    window->close();
    QTRY_VERIFY(window.isNull());
}

void TestWindowManager::helpWindowFrameIsCentredEachTimeItIsCreated()
{
    for (int opening = 1; opening <= 2; ++opening) {
        HelpWindow::CommandHILFE1_Click();
        QPointer<HILFE1> window = HILFE1::instance();
        QVERIFY(QTest::qWaitForWindowExposed(window, kExposeWaitMs));
        QTRY_VERIFY(framed(window));
        const qint64 id = qint64(window->winId());
        QTRY_VERIFY2(centred(marginsOf(id)), qPrintable(describe(marginsOf(id))));
        qInfo("help window frame, opening %d: %s", opening, qPrintable(describe(marginsOf(id))));
        // Moved away and closed: the next one starts centred again.
        window->move(20, 30);
        QTRY_VERIFY(!centred(marginsOf(id)));
        window->close();
        QTRY_VERIFY(window.isNull());
    }
}

// A window that the window manager does not frame at first (undecorated, or
// maximised under some window managers) and frames later, after the operator
// has moved it, stays where the operator put it.
void TestWindowManager::frameThatComesLateLeavesTheWindowWhereItIs()
{
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(300, 200);
    QPointer<QObject> watch = centreOnScreen(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeWaitMs));
    QVERIFY(!framed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 10000);

    window.move(20, 30);
    window.setWindowFlag(Qt::FramelessWindowHint, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeWaitMs));
    QTRY_VERIFY(framed(&window));
    QTest::qWait(500);
    const Margins margins = marginsOf(qint64(window.winId()));
    QVERIFY2(!centred(margins), qPrintable(describe(margins)));
}

// Started from a Wayland session with an X display at hand, the program runs
// through X11 without a word about a missing Wayland plug-in, centred.
void TestWindowManager::programStartsFromAWaylandSessionWithoutWarningAndCentred()
{
    TemporaryConfigHome home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("WAYLAND_DISPLAY", "wayland-zelo-test");
    environment.insert("XDG_SESSION_TYPE", "wayland");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(ZELO_PROGRAM, QStringList());
    QVERIFY(program.waitForStarted());

    // xdotool waits until the program's window is there.
    const QString found = run("xdotool", {"search", "--sync", "--onlyvisible", "--pid",
                                          QString::number(program.processId())});
    const qint64 window = found.split('\n', Qt::SkipEmptyParts).value(0).toLongLong();
    QVERIFY2(window, "the program showed no window");
    QTRY_VERIFY(frameOnScreen(window).isValid());
    QTRY_VERIFY2(centred(marginsOf(window)), qPrintable(describe(marginsOf(window))));
    qInfo("program's frame %s", qPrintable(describe(marginsOf(window))));

    program.terminate();
    QVERIFY(program.waitForFinished());
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(!errors.contains("wayland", Qt::CaseInsensitive), qPrintable(errors));
}

ZELO_WINDOW_TEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
