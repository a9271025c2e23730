// SPDX-License-Identifier: MIT
#include "pseudoterminal.h"

#include "portdirectory.h"

#include "portlookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    // openpty writes the device side's path into name; on failure both descriptors are -1, the
    // path stays empty and read() returns nothing.
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw on both sides, so every byte value passes unchanged.
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_devicePath = QString::fromLocal8Bit(name);
    // The test keeps no hold on the device side; the program opens it.
    ::close(m_slave);
    m_slave = -1;
}

PseudoTerminal::~PseudoTerminal()
{
    // The held duplicate from bindThroughOwnDescriptor is closed before the master side hangs up.
    if (m_hold >= 0)
        ::close(m_hold);
    hangUp();
}

bool bindPortTo(int portNumber, const QString &text)
{
    // The port folder is made when missing and any old link replaced, so binding a number again
    // points it at the new target.
    QDir().mkpath(zelo::portDirectory());
    const QString link = zelo::portLinkPath(portNumber);
    QFile::remove(link);
    return QFile::link(text, link);
}

std::optional<TerminalMode> terminalMode(const PseudoTerminal &line)
{
    // Opened non-blocking and without becoming the controlling terminal, only to read back the
    // mode the program set.
    const int device = ::open(QFile::encodeName(line.devicePath()).constData(),
                              O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0)
        return std::nullopt;
    termios mode{};
    const bool read = ::tcgetattr(device, &mode) == 0;
    ::close(device);
    if (!read)
        return std::nullopt;
    return TerminalMode{::cfgetospeed(&mode), (mode.c_cflag & CSTOPB) != 0};
}

bool PseudoTerminal::bindAs(int portNumber)
{
    return bindPortTo(portNumber, m_devicePath);
}

bool PseudoTerminal::bindThroughOwnDescriptor(int portNumber)
{
    // Far above the descriptors a test opens next, so none takes its number.
    constexpr int kHoldFloor = 200;
    const int side =
        ::open(QFile::encodeName(m_devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (side < 0)
        return false;
    // Moved to the lowest free descriptor at or above 200; the link through /proc/self/fd resolves
    // through the descriptor table of the process opening it, here this one.
    m_hold = ::fcntl(side, F_DUPFD_CLOEXEC, kHoldFloor);
    ::close(side);
    if (m_hold < 0)
        return false;
    return bindPortTo(portNumber, QStringLiteral("/proc/self/fd/%1").arg(m_hold));
}

QByteArray PseudoTerminal::read(int count, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && m_master >= 0) {
        // Each pass waits only for what is left of the whole budget, so the total stays near
        // timeoutMs.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        // Nothing came in the time left, or the poll was interrupted: the clock is checked again.
        if (::poll(&p, 1, left) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n =
            ::read(m_master, buffer, std::min(sizeof buffer, std::size_t(count - got.size())));
        if (n > 0)
            got.append(buffer, n);
        else
            ::usleep(1000); // EIO while nobody holds the device side open
    }
    return got;
}

QByteArray PseudoTerminal::drain(int ms)
{
    // A count of 2^30 is never reached, so this collects whatever arrives until ms pass.
    return read(1 << 30, ms);
}

void PseudoTerminal::hangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

bool isLink(const QString &path)
{
    struct stat entry {
    };
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISLNK(entry.st_mode);
}

int PseudoTerminal::fillDriverBuffer()
{
    const int device =
        ::open(QFile::encodeName(m_devicePath).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    // 0 when the device side cannot be opened.
    if (device < 0)
        return 0;
    // The driver moves bytes on towards the reading side in the background,
    // so the buffer is full only when a pause frees no more room.
    const QByteArray block(256, 'x');
    int taken = 0;
    // Each round writes until the non-blocking write refuses, with a 50 ms pause between rounds;
    // the loop stops after a round that took nothing.
    for (int round = 1; round > 0; ::usleep(50000)) {
        round = 0;
        for (ssize_t n; (n = ::write(device, block.constData(), block.size())) > 0;)
            round += int(n);
        taken += round;
    }
    ::close(device);
    return taken;
}

bool lockedByThisProcess(const QString &devicePath)
{
    // The lock file's first line is its owner's process id.
    QFile lock(QStringLiteral("/run/lock/") + zelo::lockFileName(devicePath));
    if (!lock.open(QIODevice::ReadOnly))
        return false;
    // A first line with another id or no number gives 0 or a foreign id, and neither matches this
    // process.
    return lock.readLine().trimmed().toLongLong() == QCoreApplication::applicationPid();
}

TemporaryConfigHome::TemporaryConfigHome()
{
    // Whether the variable was set is kept apart from its value, so a set but empty variable is
    // restored as set rather than removed.
    m_hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

TemporaryConfigHome::~TemporaryConfigHome()
{
    if (m_hadPrevious)
        qputenv("XDG_CONFIG_HOME", m_previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
