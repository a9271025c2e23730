// SPDX-License-Identifier: MIT
#include "linewrite.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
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

QString writeByteWithin(int descriptor, char byte, std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    for (;;) {
        const ssize_t written = ::write(descriptor, &byte, 1);
        if (written == 1)
            return {};
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && !isFull(errno))
            return systemError(errno);

        pollfd room{descriptor, POLLOUT, 0};
        const int ready = ::poll(&room, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return systemError(errno);
        if (ready == 0)
            return QStringLiteral("the line took nothing for %1 ms").arg(bound.count());
        // A hang-up may come with room to write, into a line that leads nowhere.
        if ((room.revents & POLLHUP) != 0)
            return QStringLiteral("the line hung up");
        if ((room.revents & (POLLERR | POLLNVAL)) != 0)
            return QStringLiteral("the device reports an error");
    }
}

} // namespace zelo
