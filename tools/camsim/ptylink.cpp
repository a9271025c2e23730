// SPDX-License-Identifier: MIT
#include "ptylink.h"

#include "portdirectory.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zelo::camsim {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether `path` opens the device that descriptor `fd` holds.
bool leadsTo(const QByteArray &path, int fd)
{
    struct stat viaPath {
    };
    struct stat held {
    };
    return ::stat(path.constData(), &viaPath) == 0 && ::fstat(fd, &held) == 0 &&
           viaPath.st_rdev == held.st_rdev;
}

} // namespace

PtyLink::PtyLink(QObject *parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &PtyLink::readMaster);
}

PtyLink::~PtyLink()
{
    removeLink();
    closeAll();
}

QString PtyLink::portDirectory()
{
    return portDirectoryFor(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

QString PtyLink::linkObstacle(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {
    };
    if (::lstat(name.constData(), &entry) != 0)
        return errno == ENOENT ? QString() : QStringLiteral("%1: %2").arg(path, systemError(errno));
    if (!S_ISLNK(entry.st_mode))
        return QStringLiteral("%1 exists and is no link; remove it yourself if it may go")
            .arg(path);
    struct stat target {
    };
    if (::stat(name.constData(), &target) == 0 && S_ISCHR(target.st_mode)) {
        return QStringLiteral("%1 points at %2, a live device this program did not make; "
                              "remove the link yourself if it is stale")
            .arg(path, QFile::symLinkTarget(path));
    }
    return {};
}

bool PtyLink::open(int portNumber, QString *error)
{
    const auto fail = [&](const QString &why) {
        closeAll();
        if (error)
            *error = why;
        return false;
    };
    if (portNumber < kLowestPortNumber || portNumber > kHighestPortNumber)
        return fail(noPortNumber(QString::number(portNumber)));
    if (m_master >= 0)
        return fail(QStringLiteral("the terminal is open already"));

    const QString link = portLinkPathIn(portDirectory(), portNumber);
    if (const QString obstacle = linkObstacle(link); !obstacle.isEmpty())
        return fail(obstacle);
    if (!QDir().mkpath(portDirectory()))
        return fail(QStringLiteral("cannot make the port directory %1").arg(portDirectory()));
    if (const QString why = openTerminal(); !why.isEmpty())
        return fail(why);
    watchOpeners();
    if (const QString why = publishLink(link); !why.isEmpty())
        return fail(why);
    return true;
}

QString PtyLink::openTerminal()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_device, name, nullptr, nullptr) != 0) {
        m_master = m_device = -1;
        return QStringLiteral("cannot open a pseudo-terminal: %1").arg(systemError(errno));
    }
    // Our hold on the device side is what the link leads through, so it sits
    // far above the descriptors where programs keep their terminals: should a
    // later process get our pid, the dead link is still unlikely to reach one.
    if (const int high = ::fcntl(m_device, F_DUPFD_CLOEXEC, kDeviceHoldFloor); high >= 0) {
        ::close(m_device);
        m_device = high;
    }
    // Raw, so every byte value passes both ways unchanged: no echo, no line
    // editing, no flow control characters, no CR/LF translation.
    ::tcgetattr(m_device, &m_raw);
    ::cfmakeraw(&m_raw);
    ::tcsetattr(m_device, TCSANOW, &m_raw);
    ::fcntl(m_device, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_devicePath = QString::fromLocal8Bit(name);

    m_masterNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_masterNotifier, &QSocketNotifier::activated, this, &PtyLink::readMaster);
    return {};
}

void PtyLink::watchOpeners()
{
    // Watching starts after our own open, so only controllers are counted.
    const QByteArray device = QFile::encodeName(m_devicePath);
    m_openings = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_openings < 0 || ::inotify_add_watch(m_openings, device.constData(),
                                              IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        std::fprintf(stderr,
                     "zelo-camsim: cannot watch %s (%s); answers go out even when "
                     "nobody has the line open\n",
                     device.constData(), std::strerror(errno));
        if (m_openings >= 0)
            ::close(m_openings);
        m_openings = -1;
        m_openers = -1;
        return;
    }
    m_openingsNotifier = new QSocketNotifier(m_openings, QSocketNotifier::Read, this);
    connect(m_openingsNotifier, &QSocketNotifier::activated, this, &PtyLink::readOpenings);
}

QString PtyLink::publishLink(const QString &link)
{
    // The link leads through our own descriptor, not to the device itself:
    // that path exists only while this process lives. After a kill the link
    // leads nowhere, instead of into whatever terminal the kernel gives the
    // device's number to next.
    const QByteArray target =
        "/proc/" + QByteArray::number(qint64(::getpid())) + "/fd/" + QByteArray::number(m_device);
    if (!leadsTo(target, m_device))
        return QStringLiteral("cannot reach the terminal through %1")
            .arg(QString::fromLatin1(target));

    // Link under a scratch name first and rename over the old link, so the
    // port never shows a half-made link.
    const QByteArray linkName = QFile::encodeName(link);
    const QByteArray scratch = linkName + ".camsim-" + QByteArray::number(qint64(::getpid()));
    ::unlink(scratch.constData());
    if (::symlink(target.constData(), scratch.constData()) != 0 ||
        ::rename(scratch.constData(), linkName.constData()) != 0) {
        const int cause = errno;
        ::unlink(scratch.constData());
        return QStringLiteral("cannot make the link %1: %2").arg(link, systemError(cause));
    }
    m_linkPath = link;
    m_linkTarget = QString::fromLatin1(target);
    m_linkMade = true;
    return {};
}

void PtyLink::readOpenings()
{
    if (m_openings < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    const int before = m_openers;
    ssize_t count = 0;
    while ((count = ::read(m_openings, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < count;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_OPEN)
                ++m_openers;
            if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                m_openers = std::max(0, m_openers - 1);
            // Lost events: no telling who is there, so assume someone is.
            if (event->mask & IN_Q_OVERFLOW)
                m_openers = std::max(1, m_openers);
            at += qsizetype(sizeof(inotify_event)) + event->len;
        }
    }
    if ((before == 0) == (m_openers == 0))
        return;
    if (m_openers == 0)
        lineLeft();
    emit peerChanged(m_openers != 0);
}

void PtyLink::lineLeft()
{
    // Undo what the last controller may have left behind, for the next one.
    ::tcflush(m_device, TCIFLUSH);
    ::ioctl(m_device, TIOCNXCL);
    ::tcsetattr(m_device, TCSANOW, &m_raw);
}

void PtyLink::readMaster()
{
    if (m_master < 0)
        return;
    // Who is there is settled first: a controller opens before it writes, so
    // its opening is queued by the time its bytes are.
    readOpenings();
    char buffer[4096];
    const ssize_t count = ::read(m_master, buffer, sizeof buffer);
    if (count > 0) {
        m_masterNotifier->setEnabled(true);
        emit received(QByteArray(buffer, qsizetype(count)));
        return;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        m_masterNotifier->setEnabled(true);
        return;
    }
    // Should the device side ever be closed all round, the master reads EIO
    // and polls as ready at once, over and over: look again a little later
    // instead of spinning.
    m_masterNotifier->setEnabled(false);
    m_retry.start();
}

bool PtyLink::write(const QByteArray &bytes)
{
    if (m_master < 0 || !isPeerPresent())
        return false;
    const ssize_t count = ::write(m_master, bytes.constData(), std::size_t(bytes.size()));
    return count == bytes.size();
}

void PtyLink::removeLink()
{
    if (!m_linkMade)
        return;
    m_linkMade = false;
    // Only our own link goes; someone may have pointed the port elsewhere since.
    const QByteArray linkName = QFile::encodeName(m_linkPath);
    char target[4096] = {};
    const ssize_t length = ::readlink(linkName.constData(), target, sizeof target - 1);
    if (length > 0 && QByteArray(target, qsizetype(length)) == QFile::encodeName(m_linkTarget))
        ::unlink(linkName.constData());
}

void PtyLink::closeAll()
{
    m_retry.stop();
    delete m_masterNotifier;
    m_masterNotifier = nullptr;
    delete m_openingsNotifier;
    m_openingsNotifier = nullptr;
    for (int *fd : {&m_openings, &m_device, &m_master}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_openers = 0;
}

} // namespace zelo::camsim
