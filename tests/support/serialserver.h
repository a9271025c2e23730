// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real serial device server for tests: ser2net on 127.0.0.1 (or on an
// address inside a network namespace of the test's), serving one
// pseudo-terminal's device side with telnet and RFC 2217, from a
// configuration of its own in a temporary folder. The tests read and set
// that terminal from its master side, as the camera head's end of the line.
class SerialServer
{
public:
    // Serves `devicePath` on a free TCP port of 127.0.0.1.
    explicit SerialServer(const QString &devicePath);
    // Serves it on `host`:`port` from inside the network namespace
    // `netNamespace` (see netnamespace.h), started by `ip netns exec`.
    SerialServer(const QString &devicePath, const QString &netNamespace, const QString &host,
                 quint16 port);
    ~SerialServer();
    SerialServer(const SerialServer &) = delete;
    SerialServer &operator=(const SerialServer &) = delete;

    // Starts ser2net (again, on the same port) and waits until it accepts.
    bool start();
    quint16 port() const { return m_port; }
    QString address() const; // rfc2217://HOST:PORT

    // Makes the link COM<n> in the port directory name this server.
    bool bindAs(int portNumber) const;

    // Signals ser2net by its process id: SIGKILL ends it at once, SIGSTOP
    // freezes it with its connections open, SIGCONT lets it go on.
    void signal(int number);
    // Ends it and waits until it is gone.
    void kill();

    // What ser2net said on standard output and error so far.
    QByteArray output();

private:
    QString m_devicePath;
    QString m_namespace; // empty: this process's own
    QString m_host = QStringLiteral("127.0.0.1");
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A TCP port on 127.0.0.1 that nobody listens on: connecting is refused.
quint16 unusedLoopbackPort();

// A listener on 127.0.0.1 that lets connections in (the kernel accepts them)
// and never says a word, for as long as it lives.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;
    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};
