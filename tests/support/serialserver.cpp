// SPDX-License-Identifier: MIT
#include "serialserver.h"

#include "netnamespace.h"
#include "pseudoterminal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket bound to a free port of 127.0.0.1, or -1.
int boundLoopbackSocket(quint16 &port)
{
    // Binding with port zero lets the kernel pick a free loopback port, and getsockname then reads
    // back which one it chose; close-on-exec keeps the socket out of ser2net and any other child
    // started meanwhile.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // If socket, bind or getsockname fails, any open socket is closed and `port` is left as it
    // was, so callers must check the return before trusting `port`.
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (socket >= 0)
            ::close(socket);
        return -1;
    }
    // sin_port comes back in network byte order, hence ntohs.
    port = ntohs(address.sin_port);
    return socket;
}

// Whether something accepts on `host`:`port` (IPv4), seen from the calling
// thread's network namespace.
bool accepts(const QString &host, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // A host that is not a dotted IPv4 address counts as not accepting, and no connection is
    // tried.
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1)
        return false;
    // The probe connects and closes at once; a refused connect, or a socket that could not be
    // made, gives false.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        ::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

} // namespace

// Returns 0 if no socket could be bound. Once the socket closes nothing reserves the port, so a
// connect to it is refused until someone else binds it.
quint16 unusedLoopbackPort()
{
    quint16 port = 0;
    const int socket = boundLoopbackSocket(port);
    if (socket >= 0)
        ::close(socket);
    return port;
}

SerialServer::SerialServer(const QString &devicePath) : m_devicePath(devicePath)
{
    // A fresh free port for each server; the namespace constructor overwrites it with its own.
    m_port = unusedLoopbackPort();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A test that aborts leaves no server behind. (`ip netns exec` becomes
    // ser2net: the same process, and the signal holds across exec.)
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

SerialServer::SerialServer(const QString &devicePath, const QString &netNamespace,
                           const QString &host, quint16 port)
    : SerialServer(devicePath)
{
    // The delegated constructor already chose a loopback port and the default host; these replace
    // both.
    m_namespace = netNamespace;
    m_host = host;
    m_port = port;
}

SerialServer::~SerialServer()
{
    kill();
}

QString SerialServer::address() const
{
    return QStringLiteral("rfc2217://%1:%2").arg(m_host).arg(m_port);
}

bool SerialServer::start()
{
    // Only this terminal, only on its own address; the machine's own
    // configuration in /etc/ser2net is never read.
    const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The accepter speaks telnet with RFC 2217 over TCP with Nagle off. With kickolduser, a new
    // client takes the line from the one before.
    file.write(QStringLiteral("connection: &line\n"
                              "  accepter: telnet(rfc2217),tcp(nodelay),%1,%2\n"
                              "  connector: serialdev,%3,2400n81,local\n"
                              "  options:\n"
                              "    kickolduser: true\n")
                   .arg(m_host)
                   .arg(m_port)
                   .arg(m_devicePath)
                   .toUtf8());
    file.close();
    // -n keeps ser2net in the foreground, so the process QProcess started is the server itself and
    // signal() reaches it. The pid file goes to the temporary folder, beside the configuration.
    const QStringList server = {
        QStringLiteral("ser2net"), QStringLiteral("-n"),
        QStringLiteral("-c"),      config,
        QStringLiteral("-P"),      m_dir.filePath(QStringLiteral("ser2net.pid"))};
    if (m_namespace.isEmpty())
        m_process.start(server.first(), server.mid(1));
    else
        m_process.start(ipProgram(),
                        QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_namespace} +
                            server);
    if (!m_process.waitForStarted(3000))
        return false;
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms for up to 5 s. If ser2net exits, for example because it cannot bind the
    // address, the wait ends at once with false.
    while (clock.elapsed() < 5000) {
        if (m_process.state() != QProcess::Running)
            return false;
        // Asked from where the server is, whatever namespace the test is in.
        std::optional<NetNamespaceEntry> there;
        // The entry lives until the end of this pass, so it spans the probe below; a non-empty
        // error means the namespace could not be entered.
        if (!m_namespace.isEmpty() && !there.emplace(m_namespace).error().isEmpty())
            return false;
        if (accepts(m_host, m_port))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool SerialServer::bindAs(int portNumber) const
{
    return bindPortTo(portNumber, address());
}

void SerialServer::signal(int number)
{
    // Only a running process is signalled; otherwise processId() is 0, and kill(0, …) would signal
    // this whole process group.
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), number);
}

void SerialServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    signal(SIGCONT);
    signal(SIGKILL);
    // Waits up to 5 s so the process is reaped before start() binds the same port again.
    m_process.waitForFinished(5000);
}

QByteArray SerialServer::output()
{
    // Standard output and error arrive merged (MergedChannels); each call returns only what has
    // not been read before.
    return m_process.readAll();
}

SilentListener::SilentListener()
{
    // With a backlog of 16 the kernel completes connections without any accept, so clients connect
    // and then hear nothing. If binding failed, the socket stays -1 and nothing listens.
    m_socket = boundLoopbackSocket(m_port);
    if (m_socket >= 0)
        ::listen(m_socket, 16);
}

SilentListener::~SilentListener()
{
    // Once closed, connects to the port are refused.
    if (m_socket >= 0)
        ::close(m_socket);
}
