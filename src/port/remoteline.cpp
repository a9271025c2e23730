// SPDX-License-Identifier: MIT
#include "remoteline.h"

#include "lineclock.h"
#include "linewrite.h"
#include "serverconnect.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelo {

using namespace std::chrono;

namespace {

// The setting a server refused, as the serial control names it.
LineMode::Refused refusalOf(comport::Setting setting)
{
    switch (setting) {
    case comport::Setting::DataSize:
        return LineMode::Refused::DataBits;
    case comport::Setting::Parity:
        return LineMode::Refused::Parity;
    case comport::Setting::StopSize:
        return LineMode::Refused::StopBits;
    case comport::Setting::BaudRate:
        break;
    }
    return LineMode::Refused::BaudRate;
}

} // namespace

RemoteLine::RemoteLine(int socket, const RemoteAddress &server, comport::Session session,
                       const LineSettings &agreed, QByteArray unsent)
    : m_socket(socket), m_server(server), m_session(std::move(session)), m_agreed(agreed),
      m_agreedBaud(int(m_session.answer(comport::Setting::BaudRate).value_or(agreed.baudRate))),
      m_out(std::move(unsent))
{}

RemoteLine::~RemoteLine()
{
    close();
}

QString RemoteLine::takeIncoming()
{
    const int failed = receiveWaiting(m_socket, m_session, m_out);
    if (failed < 0)
        return QStringLiteral("the server ended the connection");
    return failed == 0 ? QString() : whyConnectionFailed(failed);
}

QString RemoteLine::sendWaiting(nanoseconds &budget, bool &stalled, nanoseconds refusalBound,
                                nanoseconds byteTime)
{
    stalled = false;
    for (;;) {
        if (const int failed = sendWhatFits(m_socket, m_out, m_takenWhileRefusing); failed != 0)
            return whyConnectionFailed(failed);
        if (m_out.isEmpty())
            return {};
        // No room: the far end takes no more. A frozen server's kernel still
        // lets a few bytes through now and then as it packs what it holds
        // (some hundred a second), so the wait counts from the first of the
        // refusals, not from this byte, as long as the far end takes less
        // than half of what the wire carries meanwhile. One that keeps up
        // with half the wire's pace, a busy server, starts the count anew.
        const auto now = steady_clock::now();
        const bool movedOn =
            m_refusingSince && (now - m_lastRefusal > refusalBound ||
                                m_takenWhileRefusing * byteTime * 2 >= now - *m_refusingSince);
        if (!m_refusingSince || movedOn) {
            m_refusingSince = now;
            m_takenWhileRefusing = 0;
        }
        m_lastRefusal = now;
        const nanoseconds wait = std::min(budget, refusalBound - (now - *m_refusingSince));
        if (wait <= nanoseconds::zero()) {
            stalled = true;
            return QStringLiteral("the server took nothing");
        }
        const auto started = steady_clock::now();
        const int answer = waitForRoomOn(m_socket, wait);
        budget -= steady_clock::now() - started;
        if (answer < 0 && answer != -EINTR)
            return whyConnectionFailed(-answer);
        if (answer > 0 && (answer & (POLLERR | POLLHUP)) != 0)
            return whyConnectionFailed(pendingSocketError(m_socket));
    }
}

QString RemoteLine::writeByte(char byte, LineClock &clock)
{
    // Whatever the server said meanwhile is read first, so its side never
    // fills up with answers nobody takes.
    if (const QString failed = takeIncoming(); !failed.isEmpty())
        return failed;
    comport::appendEscaped(m_out, byte);
    nanoseconds budget = clock.stallLeft();
    const nanoseconds before = budget;
    bool stalled = false;
    const QString failed = sendWaiting(budget, stalled, clock.stallBound(), clock.byteTime());
    clock.spendOnStall(before - budget);
    if (stalled)
        return stalledText(clock);
    return failed;
}

LineMode RemoteLine::apply(const LineSettings &settings)
{
    LineMode mode;
    if (settings == m_agreed) {
        mode.runningBaud = m_agreedBaud;
        return mode;
    }
    m_out += m_session.ask(settings);
    const auto deadline = steady_clock::now() + kServerWait;
    const auto noAnswer = [this] {
        return noAnswerIn(m_server, kServerWait);
    };
    const auto refuse = [](const QString &why) {
        return refused(LineMode::Refused::BaudRate, why);
    };
    for (;;) {
        nanoseconds left = deadline - steady_clock::now();
        bool stalled = false;
        if (const QString failed =
                sendWaiting(left, stalled, kServerWait, byteTimeOnTheWire(m_agreed));
            !failed.isEmpty())
            return refuse(stalled ? noAnswer() : failed);
        if (const QString failed = takeIncoming(); !failed.isEmpty())
            return refuse(failed);
        if (m_session.standing() != comport::Session::Standing::Waiting)
            break;
        left = deadline - steady_clock::now();
        if (left <= nanoseconds::zero())
            return refuse(noAnswer());
        pollfd answer{m_socket, POLLIN, 0};
        ::poll(&answer, 1, int(ceil<milliseconds>(left).count()));
    }
    if (m_session.standing() == comport::Session::Standing::Refused)
        return refused(refusalOf(m_session.refusedSetting().value_or(comport::Setting::BaudRate)),
                       m_session.why());
    m_agreed = settings;
    m_agreedBaud = int(*m_session.answer(comport::Setting::BaudRate));
    mode.runningBaud = m_agreedBaud;
    return mode;
}

QString RemoteLine::gone()
{
    if (m_socket < 0)
        return QStringLiteral("the connection is closed");
    pollfd line{m_socket, POLLIN, 0};
    if (::poll(&line, 1, 0) <= 0)
        return {};
    if (const QString failed = takeIncoming(); !failed.isEmpty())
        return failed;
    if ((line.revents & (POLLERR | POLLHUP)) != 0)
        return whyConnectionFailed(pendingSocketError(m_socket));
    // Answers to what the server said go out when there is room; an idle
    // line does not wait for it.
    nanoseconds noWait{0};
    bool stalled = false;
    const QString failed = sendWaiting(noWait, stalled, kServerWait, byteTimeOnTheWire(m_agreed));
    return stalled ? QString() : failed;
}

std::optional<int> RemoteLine::discardQueued()
{
    // A reset on close throws away what the socket still holds. What the
    // server's side holds no count here can see, so none is given.
    m_out.clear();
    const linger abort{1, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    return std::nullopt;
}

void RemoteLine::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

SocketWatch readSocketWatch(int socket)
{
    SocketWatch watch;
    const auto read = [socket](int level, int name) {
        int value = 0;
        socklen_t length = sizeof value;
        return ::getsockopt(socket, level, name, &value, &length) == 0 ? value : -1;
    };
    watch.sendBuffer = read(SOL_SOCKET, SO_SNDBUF);
    watch.noDelay = read(IPPROTO_TCP, TCP_NODELAY) > 0;
    watch.keepAlive = read(SOL_SOCKET, SO_KEEPALIVE) > 0;
    watch.keepIdleS = read(IPPROTO_TCP, TCP_KEEPIDLE);
    watch.keepIntervalS = read(IPPROTO_TCP, TCP_KEEPINTVL);
    watch.keepCount = read(IPPROTO_TCP, TCP_KEEPCNT);
    watch.userTimeoutMs = read(IPPROTO_TCP, TCP_USER_TIMEOUT);
    return watch;
}

} // namespace zelo
