// SPDX-License-Identifier: MIT
// The head's pseudo-terminal and its link in the port directory.

#include "headframes.h"
#include "pseudoterminal.h"

#include "ptylink.h"

#include "portlookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace zelo::camsim;

namespace {

// What stands at COM 9 before the link is opened.
enum class Existing {
    // Each value is one thing that can already stand at COM 9's link path when a PtyLink opens on
    // number 9.
    Nothing,
    DanglingLink,
    LinkToFile,
    LinkToFolder,
    LinkToTerminal,
    LinkToLiveHead,
    PlainFile,
};

// What the controller before left on the line.
enum class LeftBehind { Nothing, ExclusiveMode, CookedLine, UnreadAnswer };

} // namespace

// This registration lets the enums travel through QTest columns and QFETCH.
Q_DECLARE_METATYPE(Existing)
Q_DECLARE_METATYPE(LeftBehind)

class TestPtyLink : public QObject
{
    Q_OBJECT

private slots:
    void bindsPortOrRefuses_data();
    void bindsPortOrRefuses();
    void lineIsCleanForEachController_data();
    void lineIsCleanForEachController();
};

// A link is bound only where the path is empty or holds a link to something that is not a
// terminal. It is refused over a link to a live terminal, over another live PtyLink's link, or
// over a plain file.
void TestPtyLink::bindsPortOrRefuses_data()
{
    QTest::addColumn<Existing>("existing");
    QTest::addColumn<bool>("bound");
    QTest::newRow("nothing there") << Existing::Nothing << true;
    QTest::newRow("dangling link") << Existing::DanglingLink << true;
    QTest::newRow("link to a plain file") << Existing::LinkToFile << true;
    QTest::newRow("link to a folder") << Existing::LinkToFolder << true;
    QTest::newRow("link to a live terminal") << Existing::LinkToTerminal << false;
    QTest::newRow("link of a live head") << Existing::LinkToLiveHead << false;
    QTest::newRow("plain file, no link") << Existing::PlainFile << false;
}

void TestPtyLink::bindsPortOrRefuses()
{
    QFETCH(Existing, existing);
    QFETCH(bool, bound);

    // home is declared first, so it is destroyed last and outlives the terminal, head and link
    // that use the port directory.
    TemporaryConfigHome home;
    QTemporaryDir scratch;
    PseudoTerminal terminal;
    PtyLink liveHead;
    const QString link = zelo::portLinkPath(9);
    const QString file = scratch.filePath("keep");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The directory is made only when something is placed in it. In the Nothing row the directory
    // is absent, so a successful open has to create it itself.
    if (existing != Existing::Nothing)
        QVERIFY(QDir().mkpath(zelo::portDirectory()));
    switch (existing) {
    case Existing::Nothing:
        break;
    case Existing::DanglingLink:
        QVERIFY(QFile::link(scratch.filePath("gone"), link));
        break;
    case Existing::LinkToFile:
        QVERIFY(QFile::link(file, link));
        break;
    case Existing::LinkToFolder:
        QVERIFY(QFile::link(scratch.path(), link));
        break;
    case Existing::LinkToTerminal:
        QVERIFY(terminal.bindAs(9));
        break;
    case Existing::LinkToLiveHead:
        QVERIFY(liveHead.open(9, nullptr));
        break;
    case Existing::PlainFile:
        QVERIFY(QFile::copy(file, link));
        break;
    }
    const QString before = QFile::symLinkTarget(link);

    {
        // pty lives in its own scope so its destructor runs before the checks that follow.
        PtyLink pty;
        QString error;
        QCOMPARE(pty.open(9, &error), bound);
        if (bound) {
            QVERIFY(isLink(link));
            // Through this process's own hold on the device, not to the device.
            QCOMPARE(QFile::symLinkTarget(link), pty.linkTarget());
            // The link points at this process's /proc fd entry, and that entry resolves to the
            // device path.
            QVERIFY(pty.linkTarget().startsWith(QStringLiteral("/proc/%1/fd/").arg(::getpid())));
            QCOMPARE(QFileInfo(link).canonicalFilePath(), pty.devicePath());
            QVERIFY(QFileInfo(pty.devicePath()).exists());
        } else {
            // A refusal must name the link path and leave the earlier entry and its target
            // untouched.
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

void TestPtyLink::lineIsCleanForEachController_data()
{
    QTest::addColumn<LeftBehind>("leftBehind");
    QTest::newRow("nothing") << LeftBehind::Nothing;
    QTest::newRow("exclusive mode") << LeftBehind::ExclusiveMode;
    QTest::newRow("a cooked line") << LeftBehind::CookedLine;
    QTest::newRow("an unread answer") << LeftBehind::UnreadAnswer;
}

// A first controller leaves one kind of state on the line and closes, and peerChanged fires twice,
// once for it arriving and once for it leaving. In each of three later rounds the line must be
// non-exclusive, raw and empty, and bytes must arrive unchanged.
void TestPtyLink::lineIsCleanForEachController()
{
    QFETCH(LeftBehind, leftBehind);
    TemporaryConfigHome home;
    PtyLink link;
    QString error;
    QVERIFY2(link.open(5, &error), qPrintable(error));
    QSignalSpy peers(&link, &PtyLink::peerChanged);
    QByteArray received;
    connect(&link, &PtyLink::received, this, [&](const QByteArray &bytes) { received += bytes; });
    QVERIFY(!link.isPeerPresent());
    // With no peer attached, write returns false.
    QVERIFY(!link.write(fromHex("FF 01 00 59 00 00 5A")));

    const QByteArray path = QFile::encodeName(link.linkPath());
    // O_NOCTTY keeps the test process from taking the pseudo-terminal as its controlling terminal.
    int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    QTRY_VERIFY(link.isPeerPresent());
    switch (leftBehind) {
    case LeftBehind::Nothing:
        break;
    case LeftBehind::ExclusiveMode:
        QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
        break;
    case LeftBehind::CookedLine: {
        termios cooked{};
        QCOMPARE(::tcgetattr(fd, &cooked), 0);
        cooked.c_lflag |= ICANON | ECHO;
        cooked.c_iflag |= ICRNL | IXON;
        cooked.c_oflag |= OPOST | ONLCR;
        QCOMPARE(::tcsetattr(fd, TCSANOW, &cooked), 0);
        break;
    }
    case LeftBehind::UnreadAnswer:
        // Now that a peer is present, this writes a frame that the controller closes without
        // reading.
        QVERIFY(link.write(fromHex("FF 01 00 59 00 00 5A")));
        break;
    }
    ::close(fd);
    QTRY_VERIFY(!link.isPeerPresent());
    QCOMPARE(peers.size(), 2);

    // The next controller, again and again, finds a raw, shared, empty line.
    for (int round = 0; round < 3; ++round) {
        received.clear();
        // O_NONBLOCK makes a read on an empty line fail with EAGAIN instead of blocking.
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

        // The input flags set in the cooked case (ICRNL, IXON) are not checked above. Instead
        // these bytes must arrive byte for byte, which would fail if such processing stayed on.
        const QByteArray bytes = fromHex("FF 0A 0D 11 13 03 7F 00 FF");
        QCOMPARE(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ::close(fd);
        // QTRY waits while events run, so the link's received signal can deliver the bytes before
        // the compare.
        QTRY_COMPARE(received, bytes);
        QTRY_VERIFY(!link.isPeerPresent());
    }
}

QTEST_GUILESS_MAIN(TestPtyLink)
#include "tst_ptylink.moc"
