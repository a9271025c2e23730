// SPDX-License-Identifier: MIT
#include "linewrite.h"

#include "lineclock.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifdef __linux__
// The kernel's own terminal structure carries the speed as a number
// (termios2); it cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <linux/serial.h>
#include <linux/serial_core.h>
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

int openTerminalAt(const QString &path, QString &why)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        why = systemError(errno);
    return descriptor;
}

void closeDescriptor(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

QString writeByteWithin(int descriptor, char byte, LineClock &clock)
{
    using namespace std::chrono;
    for (;;) {
        const ssize_t written = ::write(descriptor, &byte, 1);
        // Saved at once: whatever runs next may set errno anew.
        const int cause = written < 0 ? errno : 0;
        if (written == 1)
            return {};
        if (cause == EINTR)
            continue;
        if (written < 0 && !isFull(cause))
            return systemError(cause);
        if (clock.stallLeft() <= nanoseconds::zero())
            return stalledText(clock);

        // The wait runs on the clock's own time, so the budget it spends is
        // the time that passed for the clock.
        const auto started = clock.now();
        const int answer = clock.source().waitForRoom(descriptor, clock.stallLeft());
        clock.spendOnStall(clock.now() - started);
        if (answer == -EINTR)
            continue;
        if (answer < 0)
            return systemError(-answer);
        if (const QString trouble = troubleIn(short(answer)); !trouble.isEmpty())
            return trouble;
    }
}

QString stalledText(const LineClock &clock)
{
    return QStringLiteral("the line stalled for %1 ms").arg(clock.stallBound().count());
}

int waitForRoomOn(int descriptor, std::chrono::nanoseconds timeout)
{
    using namespace std::chrono;
    pollfd room{descriptor, POLLOUT, 0};
    const auto ms = std::min<long long>(ceil<milliseconds>(timeout).count(), INT_MAX);
    const int ready = ::poll(&room, 1, int(std::max<long long>(ms, 0)));
    if (ready < 0)
        return -errno;
    return ready == 0 ? 0 : room.revents;
}

std::optional<int> queuedOutputOf(int descriptor)
{
    int queued = 0;
    if (::ioctl(descriptor, TIOCOUTQ, &queued) != 0)
        return std::nullopt;
    return queued;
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

std::optional<DriverMode> readDriverMode(int descriptor)
{
#ifdef __linux__
    termios2 running{};
    if (::ioctl(descriptor, TCGETS2, &running) != 0)
        return std::nullopt;
    const auto baud = int(running.c_ospeed);
#else
    termios running{};
    if (::tcgetattr(descriptor, &running) != 0)
        return std::nullopt;
    const auto baud = int(::cfgetospeed(&running));
#endif
    const auto flags = running.c_cflag;
    DriverMode mode;
    mode.baud = baud;
    switch (flags & CSIZE) {
    case CS5:
        mode.dataBits = 5;
        break;
    case CS6:
        mode.dataBits = 6;
        break;
    case CS7:
        mode.dataBits = 7;
        break;
    default:
        mode.dataBits = 8;
        break;
    }
    mode.stopBits = (flags & CSTOPB) != 0 ? 2 : 1;
    mode.parity = (flags & PARENB) != 0;
    mode.oddParity = (flags & PARODD) != 0;
#ifdef CMSPAR
    mode.stickParity = (flags & CMSPAR) != 0;
#endif
    return mode;
}

std::optional<UartAnswer> readUartAnswer([[maybe_unused]] int descriptor)
{
#ifdef __linux__
    serial_struct answer{};
    if (::ioctl(descriptor, TIOCGSERIAL, &answer) != 0)
        return std::nullopt;
    return UartAnswer{answer.type, answer.baud_base, answer.flags, answer.custom_divisor};
#else
    return std::nullopt;
#endif
}

#ifdef __linux__
// The rules name the kernel's numbers themselves; they must be the same.
static_assert(kUart8250 == PORT_8250 && kUart16450 == PORT_16450 && kUart16550 == PORT_16550 &&
              kUart16550A == PORT_16550A && kUart16650 == PORT_16650 &&
              kUart16650V2 == PORT_16650V2 && kUart16750 == PORT_16750 &&
              kUart16C950 == PORT_16C950 && kUart16654 == PORT_16654 && kUart16850 == PORT_16850 &&
              kUartNS16550A == PORT_NS16550A && kUartXR17D15X == PORT_XR17D15X &&
              kUartXR17V35X == PORT_XR17V35X);
static_assert(kUartCustomSpeed == ASYNC_SPD_CUST && kUartSpeedMask == ASYNC_SPD_MASK &&
              kUartSpeedHigh == ASYNC_SPD_HI && kUartSpeedVeryHigh == ASYNC_SPD_VHI &&
              kUartSpeedSuperHigh == ASYNC_SPD_SHI && kUartSpeedWarp == ASYNC_SPD_WARP &&
              kUartMagicMultiplier == int(ASYNC_MAGIC_MULTIPLIER));
#endif

} // namespace zelo
