// SPDX-License-Identifier: MIT
// The program in a real child process (signalchild): SIGTERM, SIGINT and
// SIGHUP sent to it with its port open end it as "End" does, the port closed,
// its lock file removed, exit code 0; also behind a burst of queued clicks.
// A signal it inherits as ignored stays ignored. And what it refuses to
// open: the terminal it runs in, a device its user may not open.

#include "pseudoterminal.h"
#include "serialserver.h"

#include "portlookup.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString lockOf(const PseudoTerminal &line)
{
    return QStringLiteral("/run/lock/") + zelo::lockFileName(line.devicePath());
}

bool locksHere()
{
    return QFileInfo(QStringLiteral("/run/lock")).isWritable();
}

// Whether `signal` is in the mask that /proc/<pid>/status shows as `field`
// ("SigIgn", "SigCgt").
bool inSignalMask(qint64 pid, const char *field, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return (line.mid(prefix.size()).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// Starts the child and reads the two lines it prints once it tried to open
// COM 1: "open" or "closed", and the caption.
bool startChild(QProcess &program, const QStringList &arguments, QByteArray *state,
                QByteArray *caption = nullptr)
{
    program.start(QStringLiteral(ZELO_SIGNAL_CHILD), arguments);
    QElapsedTimer clock;
    clock.start();
    while (!program.canReadLine() || program.bytesAvailable() == 0 ||
           program.peek(1 << 16).count('\n') < 2) {
        if (clock.elapsed() > 20000 || !program.waitForReadyRead(20000))
            return false;
    }
    *state = program.readLine().trimmed();
    const QByteArray shown = program.readLine().trimmed();
    if (caption)
        *caption = shown;
    return true;
}

bool endWithTerm(QProcess &program)
{
    ::kill(pid_t(program.processId()), SIGTERM);
    return program.waitForFinished(20000) && program.exitStatus() == QProcess::NormalExit &&
           program.exitCode() == 0;
}

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT

private slots:
    void endsAsEndDoes_data();
    void endsAsEndDoes();
    void ignoredSignalStaysIgnored_data();
    void ignoredSignalStaysIgnored();
    void endsSoonBehindABurst();
    void endsWithAFrozenServer_data();
    void endsWithAFrozenServer();
    void refusesTheTerminalItRunsIn();
    void saysWhichGroupToJoin();
};

void TestSignals::endsAsEndDoes_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, the session ends") << int(SIGTERM);
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGHUP, the terminal goes away") << int(SIGHUP);
}

void TestSignals::endsAsEndDoes()
{
    QFETCH(int, signal);
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindAs(1));

    QProcess program;
    QByteArray state;
    QVERIFY(startChild(program, {}, &state));
    QCOMPARE(state, QByteArray("open"));
    if (locksHere())
        QVERIFY(QFileInfo::exists(lockOf(line)));

    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    if (locksHere())
        QVERIFY(!QFileInfo::exists(lockOf(line)));
}

void TestSignals::ignoredSignalStaysIgnored_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGHUP, started with nohup") << int(SIGHUP);
    QTest::newRow("SIGINT, started in the background of a script") << int(SIGINT);
}

void TestSignals::ignoredSignalStaysIgnored()
{
    QFETCH(int, signal);
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindAs(1));

    QProcess program;
    program.setChildProcessModifier([signal] { ::signal(signal, SIG_IGN); });
    QByteArray state;
    QVERIFY(startChild(program, {}, &state));
    QCOMPARE(state, QByteArray("open"));
    const qint64 pid = program.processId();
    QVERIFY(inSignalMask(pid, "SigIgn", signal));
    QVERIFY(!inSignalMask(pid, "SigCgt", signal));
    QVERIFY(inSignalMask(pid, "SigCgt", SIGTERM));

    // The terminal closes: the program keeps running with its port open.
    ::kill(pid_t(pid), signal);
    QTest::qWait(300);
    QCOMPARE(program.state(), QProcess::Running);
    if (locksHere())
        QVERIFY(QFileInfo::exists(lockOf(line)));

    QVERIFY(endWithTerm(program));
    if (locksHere())
        QVERIFY(!QFileInfo::exists(lockOf(line)));
}

// Ten thousand clicks queued at 2400 baud take some five minutes on the
// wire; SIGTERM ends the program after the frame going out.
void TestSignals::endsSoonBehindABurst()
{
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindAs(1));

    QProcess program;
    QByteArray state;
    QVERIFY(startChild(program, {QStringLiteral("--burst"), QStringLiteral("10000")}, &state));
    QCOMPARE(state, QByteArray("open"));
    QByteArray arrived = line.read(14, 20000);
    QCOMPARE(arrived.size(), 14); // the burst is under way

    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    qInfo() << "SIGTERM behind a burst of 10000 clicks to exit:" << clock.elapsed() << "ms";
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    if (locksHere())
        QVERIFY(!QFileInfo::exists(lockOf(line)));

    // Whole frames only, and far fewer than were queued.
    arrived += line.drain(300);
    QCOMPARE(arrived.size() % 7, 0);
    QVERIFY2(arrived.size() < 7 * 10000, qPrintable(QString::number(arrived.size())));
}

// COM 1 is a port on a serial device server that freezes (SIGSTOP, its
// connection left open): the program still ends within its bounds.
void TestSignals::endsWithAFrozenServer_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("burst");
    QTest::newRow("SIGTERM, port idle") << int(SIGTERM) << 0;
    QTest::newRow("SIGTERM behind a burst") << int(SIGTERM) << 10000;
    QTest::newRow("SIGHUP behind a burst") << int(SIGHUP) << 10000;
}

void TestSignals::endsWithAFrozenServer()
{
    QFETCH(int, signal);
    QFETCH(int, burst);
    TemporaryConfigHome home;
    PseudoTerminal line;
    SerialServer server(line.devicePath());
    QVERIFY(server.start());
    QVERIFY(server.bindAs(1));

    QProcess program;
    QByteArray state;
    QVERIFY(startChild(program, {QStringLiteral("--burst"), QString::number(burst)}, &state));
    QCOMPARE(state, QByteArray("open"));
    if (burst > 0)
        QCOMPARE(line.read(14, 20000).size(), 14); // the burst is under way
    server.signal(SIGSTOP);

    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(20000));
    qInfo() << "signal with the server frozen to exit:" << clock.elapsed() << "ms";
    QVERIFY(clock.elapsed() < 8000);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// COM 1 leads to the very terminal the program was started from: opening it
// would put the operator's shell into raw, exclusive mode.
void TestSignals::refusesTheTerminalItRunsIn()
{
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindAs(1));

    QProcess program;
    const QByteArray device = QFile::encodeName(line.devicePath());
    program.setChildProcessModifier([device] {
        // A session of its own, with the terminal as its controlling one.
        ::setsid();
        const int held = ::open(device.constData(), O_RDWR);
        if (held >= 0) {
            ::ioctl(held, TIOCSCTTY, 0);
            ::close(held);
        }
    });
    QByteArray state;
    QVERIFY(startChild(program, {}, &state));
    QCOMPARE(state, QByteArray("closed"));
    if (locksHere())
        QVERIFY(!QFileInfo::exists(lockOf(line)));
    QVERIFY(endWithTerm(program));
    const QByteArray said = program.readAllStandardError();
    QVERIFY2(said.contains("is the terminal that ZELO runs in"), said.constData());
    QVERIFY2(said.contains(device), said.constData());
}

// The device belongs to a group the user is not in: the caption says the
// port did not open, standard error which group to join and how.
void TestSignals::saysWhichGroupToJoin()
{
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindAs(1));
    // Only the device's group may use it. Root may use anything, so then the
    // child runs as nobody, who needs to read the port directory.
    QVERIFY(
        QFile::setPermissions(line.devicePath(), QFileDevice::ReadGroup | QFileDevice::WriteGroup));
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(QFile::setPermissions(configHome, QFile::permissions(configHome) |
                                                  QFileDevice::ExeOther | QFileDevice::ReadOther));
    // As on a Debian machine, where it can be set: the group dialout.
    const QByteArray device = QFile::encodeName(line.devicePath());
    if (const group *dialout = ::getgrnam("dialout"); dialout && ::geteuid() == 0)
        QCOMPARE(::chown(device.constData(), uid_t(-1), dialout->gr_gid), 0);
    struct stat info {
    };
    QCOMPARE(::stat(device.constData(), &info), 0);
    if (info.st_gid == 0)
        QSKIP("the terminal belongs to root's group, which nobody is told to join");
    const group *owner = ::getgrgid(info.st_gid);
    QVERIFY(owner);
    const QByteArray groupName(owner->gr_name);

    QProcess program;
    QByteArray state;
    QByteArray caption;
    QVERIFY(startChild(program, {QStringLiteral("--as-nobody")}, &state, &caption));
    QCOMPARE(state, QByteArray("closed"));
    QVERIFY2(caption.contains("COM 1 kann nicht ge"), caption.constData());
    QVERIFY2(!caption.contains("adduser"), caption.constData());
    QVERIFY(endWithTerm(program));

    const QByteArray said = program.readAllStandardError();
    QVERIFY2(said.contains("Permission denied"), said.constData());
    QVERIFY2(said.contains("the group \"" + groupName + "\""), said.constData());
    // adduser where the machine has it, usermod elsewhere.
    QVERIFY2(said.contains("sudo adduser $USER " + groupName + "\", then log in again") ||
                 said.contains("sudo usermod -aG " + groupName + " $USER\", then log in again"),
             said.constData());
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
