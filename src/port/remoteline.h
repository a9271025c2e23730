// SPDX-License-Identifier: MIT
#pragma once

#include "comportprotocol.h"
#include "line.h"
#include "portdirectory.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zelo {

// How long opening a port on a serial device server may take, whatever the
// network does (finding the name, connecting, the server's answers), and
// how long new settings may wait for the server's answers.
inline constexpr std::chrono::milliseconds kServerWait{3000};

// A port on a serial device server (RFC 2217: ser2net and its kin), over one
// TCP connection of a plain non-blocking socket: nothing waits without a
// bound, nothing lets window events run, and no thread of ours exists. The
// settings travel by the Com Port Control option; the pace is the line
// clock's, as for a local line.
class RemoteLine final : public Line
{
public:
    struct Opened {
        std::unique_ptr<RemoteLine> line;
        QString why; // when it did not open: "cannot be opened: ..."
    };
    // Connects to every server at once and agrees `settings` with each,
    // all within `bound` together: one entry per address, in order.
    static std::vector<Opened> openAll(const std::vector<RemoteAddress> &servers,
                                       const LineSettings &settings,
                                       std::chrono::milliseconds bound = kServerWait);
    static Opened open(const RemoteAddress &server, const LineSettings &settings);

    // Takes a connection whose server agreed to `agreed`; `unsent` is what
    // the session still has to say to it.
    RemoteLine(int socket, const RemoteAddress &server, comport::Session session,
               const LineSettings &agreed, QByteArray unsent);
    ~RemoteLine() override;

    QString where() const override { return remoteAddressText(m_server); }
    LineMode apply(const LineSettings &settings) override;
    QString writeByte(char byte, LineClock &clock) override;
    QString gone() override;
    int descriptor() const override { return m_socket; }
    std::optional<int> discardQueued() override;
    void close() override;

private:
    // Reads whatever the server sent and answers what needs an answer; why
    // the connection is gone, or empty.
    QString takeIncoming();
    // Sends what waits to be sent, waiting for room no longer than `budget`
    // allows (it is spent as it waits) and no longer than `refusalBound`
    // after the socket first refused bytes to a far end that falls behind
    // the wire (a byte each `byteTime`); why not, or empty. `stalled` tells
    // a far end that took no more from a broken connection.
    QString sendWaiting(std::chrono::nanoseconds &budget, bool &stalled,
                        std::chrono::nanoseconds refusalBound, std::chrono::nanoseconds byteTime);

    int m_socket = -1;
    RemoteAddress m_server;
    comport::Session m_session;
    LineSettings m_agreed;
    int m_agreedBaud = 0;
    QByteArray m_out; // encoded, not yet taken by the socket
    // Since when the socket has refused bytes, if it does, and when last.
    std::optional<std::chrono::steady_clock::time_point> m_refusingSince;
    std::chrono::steady_clock::time_point m_lastRefusal;
    long long m_takenWhileRefusing = 0; // bytes the socket took since m_refusingSince
};

// The socket's own watch over a network that silently went away, as set on
// every connection; read back from a socket for the tests.
struct SocketWatch {
    int sendBuffer = 0;     // bytes, as the kernel keeps it (it doubles what is asked)
    bool noDelay = false;   // TCP_NODELAY
    bool keepAlive = false; // SO_KEEPALIVE
    int keepIdleS = 0;      // TCP_KEEPIDLE
    int keepIntervalS = 0;  // TCP_KEEPINTVL
    int keepCount = 0;      // TCP_KEEPCNT
    int userTimeoutMs = 0;  // TCP_USER_TIMEOUT
};
SocketWatch readSocketWatch(int socket);

} // namespace zelo
