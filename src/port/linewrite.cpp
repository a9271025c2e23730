// SPDX-License-Identifier: MIT
#include "linewrite.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

} // namespace

QString writeByteWithin(int descriptor, char byte, StallBudget &budget)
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
        if (budget.left <= nanoseconds::zero())
            return QStringLiteral("the line stalled for %1 ms").arg(budget.whole.count());

        pollfd room{descriptor, POLLOUT, 0};
        const auto started = steady_clock::now();
        const int ready = ::poll(&room, 1, int(ceil<milliseconds>(budget.left).count()));
        budget.left -= steady_clock::now() - started;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return systemError(errno);
        // A hang-up may come with room to write, into a line that leads nowhere.
        if ((room.revents & POLLHUP) != 0)
            return QStringLiteral("the line hung up");
        if ((room.revents & (POLLERR | POLLNVAL)) != 0)
            return QStringLiteral("the device reports an error");
    }
}

int bytesQueuedInDriver(int descriptor)
{
    int queued = 0;
    return ::ioctl(descriptor, TIOCOUTQ, &queued) == 0 ? queued : 0;
}

} // namespace zelo
