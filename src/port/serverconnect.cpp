// SPDX-License-Identifier: MIT
// Opening ports on serial device servers: every name looked up, every
// connection made and every server's answers read at once, in one poll loop
// under one deadline. getaddrinfo has no timeout of its own: the look-up runs
// through glibc's getaddrinfo_a, whose worker threads are the library's.
#include "serverconnect.h"

#include "remoteline.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelo {

using namespace std::chrono;

namespace {

// A far end that takes nothing counts against the stall bound once this is
// full: the kernel doubles it and raises it to its own floor (about 4.5 KiB).
constexpr int kSendBuffer = 1024;
// A network that went away silently is found within seconds, idle or not.
constexpr int kKeepIdleS = 2;
// Taken together on Linux, an idle connection to a silent far end is probed after 2 s and then
// once a second, so it is declared dead after about 2 + 3 × 1 = 5 s; sent data left unacknowledged
// for 5000 ms ends the connection too.
constexpr int kKeepIntervalS = 1;
constexpr int kKeepCount = 3;
constexpr int kUserTimeoutMs = 5000;

// One look-up; glibc may still write into it after the deadline, so it
// lives on until glibc is done with it, to the next opening at least.
struct Lookup {
    // Hold the bytes that request.ar_name and request.ar_service point to, so they must live as
    // long as the request does.
    QByteArray host;
    QByteArray service;
    addrinfo hints{};
    gaicb request{};
    // Frees the address list glibc handed back, if it got that far.
    ~Lookup()
    {
        if (request.ar_result)
            ::freeaddrinfo(request.ar_result);
    }
};

// Look-ups given up at a deadline and still running, freed once done.
std::vector<std::unique_ptr<Lookup>> &abandonedLookups()
{
    // Function-local static: abandoned look-ups outlive every call of openAll and are only swept
    // by forgetFinishedLookups.
    static std::vector<std::unique_ptr<Lookup>> lookups;
    return lookups;
}

void forgetFinishedLookups()
{
    auto &lookups = abandonedLookups();
    // Dropping a finished entry runs ~Lookup, which frees its address list; entries glibc still
    // works on stay.
    std::erase_if(lookups, [](const auto &lookup) {
        return ::gai_error(&lookup->request) != EAI_INPROGRESS;
    });
}

// Walks LookingUp, then Connecting, then Talking, then Done; fail jumps to Done from any phase.
// candidate points into lookup's address list, so lookup must outlive it.
struct Attempt {
    enum class Phase { LookingUp, Connecting, Talking, Done };
    RemoteAddress server;
    Phase phase = Phase::LookingUp;
    std::unique_ptr<Lookup> lookup;
    const addrinfo *candidate = nullptr;
    int socket = -1;
    QString lastFailure;
    comport::Session session;
    QByteArray out;
    RemoteLine::Opened result;

    // Leaves result.line null, so a failed attempt hands back only its reason.
    void fail(const QString &why)
    {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
        result.why = QStringLiteral("cannot be opened: ") + why;
        phase = Phase::Done;
    }
};

// Connects to the next address the name gave, skipping those that fail at
// once; fails when none is left.
void connectNext(Attempt &attempt, const LineSettings &settings)
{
    // A non-blocking connect usually answers EINPROGRESS; the outcome is read later in connected,
    // which resumes this loop from the address after the one tried.
    for (; attempt.candidate; attempt.candidate = attempt.candidate->ai_next) {
        const addrinfo &address = *attempt.candidate;
        const int socket =
            ::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (socket < 0) {
            attempt.lastFailure = whyConnectionFailed(errno);
            continue;
        }
        tuneSocket(socket);
        if (::connect(socket, address.ai_addr, address.ai_addrlen) == 0 || errno == EINPROGRESS) {
            attempt.socket = socket;
            attempt.phase = Attempt::Phase::Connecting;
            // Advanced before returning, so a later failure of this connection goes on with the
            // next address, not this one again.
            attempt.candidate = attempt.candidate->ai_next;
            // The session's opening bytes wait in out and go out once the connection is up.
            attempt.out = attempt.session.opening(settings);
            return;
        }
        attempt.lastFailure = whyConnectionFailed(errno);
        ::close(socket);
    }
    // lastFailure stays empty only when no address was ever tried.
    attempt.fail(attempt.lastFailure.isEmpty() ? QStringLiteral("the name has no address")
                                               : attempt.lastFailure);
}

// Polled once per loop round; while glibc is still busy, the attempt stays LookingUp.
void lookedUp(Attempt &attempt, const LineSettings &settings)
{
    const int code = ::gai_error(&attempt.lookup->request);
    if (code == EAI_INPROGRESS)
        return;
    if (code != 0) {
        attempt.fail(QStringLiteral("cannot find %1: %2")
                         .arg(attempt.server.host, QString::fromLocal8Bit(::gai_strerror(code))));
        return;
    }
    attempt.candidate = attempt.lookup->request.ar_result;
    connectNext(attempt, settings);
}

void connected(Attempt &attempt, const LineSettings &settings)
{
    // Reading SO_ERROR gives the result of the non-blocking connect and clears it.
    if (const int code = pendingSocketError(attempt.socket); code != 0) {
        attempt.lastFailure = whyConnectionFailed(code);
        ::close(attempt.socket);
        attempt.socket = -1;
        connectNext(attempt, settings);
        return;
    }
    attempt.phase = Attempt::Phase::Talking;
}

void talk(Attempt &attempt, const LineSettings &settings)
{
    long long sent = 0;
    // Sends first, then reads: answers that the session produces while receiving are appended to
    // out and sent in a later round.
    if (const int failed = sendWhatFits(attempt.socket, attempt.out, sent); failed != 0) {
        attempt.fail(whyConnectionFailed(failed));
        return;
    }
    if (const int failed = receiveWaiting(attempt.socket, attempt.session, attempt.out);
        failed != 0) {
        // -1 means the far end closed in order, before the session settled.
        attempt.fail(failed < 0 ? QStringLiteral("%1 is no serial port server: it ended the "
                                                 "connection unasked")
                                      .arg(remoteAddressText(attempt.server))
                                : whyConnectionFailed(failed));
        return;
    }
    // Waiting keeps the attempt in Talking, so the main loop polls its socket again.
    switch (attempt.session.standing()) {
    case comport::Session::Standing::Waiting:
        return;
    case comport::Session::Standing::Refused:
        attempt.fail(attempt.session.why());
        return;
    case comport::Session::Standing::Agreed:
        break;
    }
    // Option answers still unsent go out with the first byte.
    attempt.result.line =
        std::make_unique<RemoteLine>(attempt.socket, attempt.server, std::move(attempt.session),
                                     settings, std::exchange(attempt.out, {}));
    // The socket now belongs to the RemoteLine; -1 keeps fail from closing it.
    attempt.socket = -1;
    attempt.phase = Attempt::Phase::Done;
}

} // namespace

// Returns 0 when out is empty or the kernel's buffer is full, otherwise the errno; taken grows by
// every byte accepted. MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE.
int sendWhatFits(int socket, QByteArray &out, long long &taken)
{
    while (!out.isEmpty()) {
        const ssize_t sent =
            ::send(socket, out.constData(), size_t(out.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            out.remove(0, sent);
            taken += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        return 0;
    }
    return 0;
}

// Reads until nothing is waiting (0), the peer closed (-1) or an error (its positive errno), so -1
// never collides with an errno.
int receiveWaiting(int socket, comport::Session &session, QByteArray &out)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            out += session.receive(QByteArrayView(buffer, got));
            continue;
        }
        if (got == 0)
            return -1;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return errno;
    }
}

QString whyConnectionFailed(int code)
{
    switch (code) {
    case ECONNREFUSED:
        return QStringLiteral("connection refused");
    case ECONNRESET:
        return QStringLiteral("the server reset the connection");
    case EPIPE:
        return QStringLiteral("the server ended the connection");
    case ETIMEDOUT:
        return QStringLiteral("the network stopped answering");
    default:
        return QString::fromLocal8Bit(std::strerror(code));
    }
}

// A failing getsockopt gives its own errno, so the caller still sees a failure.
int pendingSocketError(int socket)
{
    int code = 0;
    socklen_t length = sizeof code;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &code, &length) != 0)
        return errno;
    return code;
}

// For example, a bound of 2500 ms reads "2.5 s" and 3000 ms reads "3 s".
QString noAnswerIn(const RemoteAddress &server, milliseconds bound)
{
    return QStringLiteral("no answer from %1 in %2 s")
        .arg(remoteAddressText(server), QString::number(double(bound.count()) / 1000.0));
}

// Setting failures are ignored; the socket still works with the kernel's defaults. TCP_NODELAY
// sends each small write at once.
void tuneSocket(int socket)
{
    const auto set = [socket](int level, int name, int value) {
        ::setsockopt(socket, level, name, &value, sizeof value);
    };
    set(IPPROTO_TCP, TCP_NODELAY, 1);
    set(SOL_SOCKET, SO_SNDBUF, kSendBuffer);
    set(SOL_SOCKET, SO_KEEPALIVE, 1);
    set(IPPROTO_TCP, TCP_KEEPIDLE, kKeepIdleS);
    set(IPPROTO_TCP, TCP_KEEPINTVL, kKeepIntervalS);
    set(IPPROTO_TCP, TCP_KEEPCNT, kKeepCount);
    set(IPPROTO_TCP, TCP_USER_TIMEOUT, kUserTimeoutMs);
}

std::vector<RemoteLine::Opened> RemoteLine::openAll(const std::vector<RemoteAddress> &servers,
                                                    const LineSettings &settings,
                                                    milliseconds bound)
{
    // One deadline for look-up, connection and handshake of all servers together.
    const auto deadline = steady_clock::now() + bound;
    forgetFinishedLookups();

    // Sized once and never resized, so the pointers into it taken below stay valid for the whole
    // call.
    std::vector<Attempt> attempts(servers.size());
    std::vector<gaicb *> requests;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        Attempt &attempt = attempts[i];
        attempt.server = servers[i];
        attempt.lookup = std::make_unique<Lookup>();
        Lookup &lookup = *attempt.lookup;
        lookup.host = servers[i].host.toUtf8();
        lookup.service = QByteArray::number(servers[i].port);
        lookup.hints.ai_family = AF_UNSPEC;
        lookup.hints.ai_socktype = SOCK_STREAM;
        lookup.hints.ai_flags = AI_NUMERICSERV;
        lookup.request.ar_name = lookup.host.constData();
        lookup.request.ar_service = lookup.service.constData();
        lookup.request.ar_request = &lookup.hints;
        requests.push_back(&lookup.request);
    }
    // No notification at all: completion is found by asking gai_error each round.
    sigevent none{};
    none.sigev_notify = SIGEV_NONE;
    // If glibc cannot even queue the look-ups, every attempt fails with the same kind of reason.
    if (!requests.empty() &&
        ::getaddrinfo_a(GAI_NOWAIT, requests.data(), int(requests.size()), &none) != 0) {
        for (Attempt &attempt : attempts)
            attempt.fail(QStringLiteral("cannot look up %1").arg(attempt.server.host));
    }

    for (;;) {
        std::vector<pollfd> watched;
        std::vector<Attempt *> watchedAttempts;
        bool lookingUp = false;
        for (Attempt &attempt : attempts) {
            if (attempt.phase == Attempt::Phase::LookingUp)
                lookedUp(attempt, settings);
            if (attempt.phase == Attempt::Phase::LookingUp) {
                lookingUp = true;
            } else if (attempt.phase == Attempt::Phase::Connecting ||
                       attempt.phase == Attempt::Phase::Talking) {
                // Connecting waits for writability, which signals the connect's end; Talking asks
                // for write room only while bytes are queued, since a writable socket would
                // otherwise wake poll at once every time.
                const short events = attempt.phase == Attempt::Phase::Connecting ? POLLOUT
                                     : attempt.out.isEmpty()                     ? POLLIN
                                                                                 : POLLIN | POLLOUT;
                watched.push_back({attempt.socket, events, 0});
                watchedAttempts.push_back(&attempt);
            }
        }
        const nanoseconds left = deadline - steady_clock::now();
        // Ends when nothing is pending any more or the deadline has passed.
        if ((watched.empty() && !lookingUp) || left <= nanoseconds::zero())
            break;
        // While names are still being looked up, they are asked after every
        // few milliseconds. Not with gai_suspend: with several look-ups at
        // once, glibc's worker may still write into the waiting list of a
        // gai_suspend that has returned (a scan over dead names crashed so).
        const milliseconds pollFor =
            lookingUp ? std::min(ceil<milliseconds>(left), 5ms) : ceil<milliseconds>(left);
        // A timeout or an interrupted poll just starts the next round, which checks look-ups and
        // the deadline again.
        if (::poll(watched.data(), watched.size(), int(pollFor.count())) <= 0)
            continue;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (watched[i].revents == 0)
                continue;
            Attempt &attempt = *watchedAttempts[i];
            if (attempt.phase == Attempt::Phase::Connecting)
                connected(attempt, settings);
            // An attempt that connected this round talks at once, sending its opening without
            // another poll.
            if (attempt.phase == Attempt::Phase::Talking)
                talk(attempt, settings);
        }
    }

    std::vector<Opened> opened;
    for (Attempt &attempt : attempts) {
        switch (attempt.phase) {
        case Attempt::Phase::LookingUp:
            ::gai_cancel(&attempt.lookup->request);
            [[fallthrough]];
        case Attempt::Phase::Connecting:
            attempt.fail(noAnswerIn(attempt.server, bound));
            break;
        case Attempt::Phase::Talking:
            attempt.fail(QStringLiteral("%1 is no serial port server: no answer to the Com Port "
                                        "Control option (RFC 2217) in %2 s")
                             .arg(remoteAddressText(attempt.server),
                                  QString::number(double(bound.count()) / 1000.0)));
            break;
        case Attempt::Phase::Done:
            break;
        }
        // One result per server, in the order of servers, which open relies on.
        opened.push_back(std::move(attempt.result));
        // glibc may still be busy with a look-up, also one it reported done.
        abandonedLookups().push_back(std::move(attempt.lookup));
    }
    return opened;
}

RemoteLine::Opened RemoteLine::open(const RemoteAddress &server, const LineSettings &settings)
{
    // A single server makes exactly one result, so front always exists.
    return std::move(openAll({server}, settings).front());
}

} // namespace zelo
