// SPDX-License-Identifier: MIT
#include "linewrite.h"

#include "lineclock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifdef __linux__
// The kernel's own terminal structure carries the speed as a number
// (termios2); it cannot share a file with <termios.h>.
#include <asm/termbits.h>
#else
#include <termios.h>
#endif

namespace zelo {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool isFull(int code)
{
    return code == EAGAIN || code == EWOULDBLOCK;
}

// What poll's answer says of a line that leads nowhere; empty for a live one.
QString troubleIn(short revents)
{
    // A hang-up may come with room to write, into a line that leads nowhere.
    if ((revents & POLLHUP) != 0)
        return QStringLiteral("the line hung up");
    if ((revents & (POLLERR | POLLNVAL)) != 0)
        return QStringLiteral("the device reports an error");
    return {};
}

} // namespace

QString writeByteWithin(int descriptor, char byte, LineClock &clock)
{
    using namespace std::chrono;
    for (;;) {
        const ssize_t written = ::write(descriptor, &byte, 1);
        if (written == 1)
            return {};
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && !isFull(errno))
            return systemError(errno);
        if (clock.stallLeft() <= nanoseconds::zero())
            return QStringLiteral("the line stalled for %1 ms").arg(clock.stallBound().count());

        pollfd room{descriptor, POLLOUT, 0};
        const auto started = clock.now();
        const int ready = ::poll(&room, 1, int(ceil<milliseconds>(clock.stallLeft()).count()));
        clock.spendOnStall(clock.now() - started);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return systemError(errno);
        if (const QString trouble = troubleIn(room.revents); !trouble.isEmpty())
            return trouble;
    }
}

int bytesQueuedInDriver(int descriptor)
{
    int queued = 0;
    return ::ioctl(descriptor, TIOCOUTQ, &queued) == 0 ? queued : 0;
}

QString lineGone(int descriptor)
{
    // Hang-ups and errors are reported whatever is asked for.
    pollfd line{descriptor, 0, 0};
    if (::poll(&line, 1, 0) <= 0)
        return {};
    return troubleIn(line.revents);
}

void discardQueuedOutput(int descriptor)
{
#ifdef __linux__
    ::ioctl(descriptor, TCFLSH, TCOFLUSH);
#else
    ::tcflush(descriptor, TCOFLUSH);
#endif
}

int lineSpeed([[maybe_unused]] int descriptor)
{
#ifdef __linux__
    termios2 mode{};
    if (::ioctl(descriptor, TCGETS2, &mode) == 0)
        return int(mode.c_ospeed);
#endif
    return 0;
}

} // namespace zelo
