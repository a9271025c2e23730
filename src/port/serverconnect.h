// SPDX-License-Identifier: MIT
#pragma once

#include "portdirectory.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// The socket side of reaching a serial device server, shared by the opening
// (RemoteLine::openAll, in serverconnect.cpp) and the open line.
namespace zelo {

// A network failure in the operator's terms: "connection refused", "the
// server ended the connection", ...
QString whyConnectionFailed(int code);

// The error a socket holds (SO_ERROR); 0 when none.
int pendingSocketError(int socket);

// "no answer from studio-b:7001 in 3 s"
QString noAnswerIn(const RemoteAddress &server, std::chrono::milliseconds bound);

namespace comport {
class Session;
}

// Sends what the socket takes of `out` now, without waiting, and removes it
// from `out`; `taken` grows by it. 0 when all went or the socket takes no
// more for now, otherwise the errno of the failure.
int sendWhatFits(int socket, QByteArray &out, long long &taken);

// Reads everything the server sent meanwhile into `session`, adding the
// session's answers to `out`. 0 when nothing more waits, -1 when the server
// ended the connection, otherwise the errno of the failure.
int receiveWaiting(int socket, comport::Session &session, QByteArray &out);

// Sets a new connection up for single bytes and for finding a network that
// went away: no delay, a small send buffer, keepalive and a user timeout.
void tuneSocket(int socket);

} // namespace zelo
