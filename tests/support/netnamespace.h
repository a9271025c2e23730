// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// A network of a test's own: two network namespaces (ip netns), a client's
// and a server's, joined by one veth pair whose private addresses exist only
// inside them. The machine's own network is never touched: both ends of the
// pair are made inside the namespaces, and both namespaces go with the
// object. The test then cuts the network silently, as a pulled cable or a
// dead router far away does: nothing is acknowledged and nothing is reset.
class NetNamespacePair
{
public:
    // Why no namespaces can be made here (no `ip`, no CAP_NET_ADMIN or
    // CAP_SYS_ADMIN); empty when they can.
    static QString whyUnavailable();

    // Makes both namespaces under names no other test process uses, after
    // deleting what a killed test process left behind.
    NetNamespacePair();
    ~NetNamespacePair();
    NetNamespacePair(const NetNamespacePair &) = delete;
    NetNamespacePair &operator=(const NetNamespacePair &) = delete;

    // Empty when the network stands; otherwise what `ip` said.
    QString error() const { return m_error; }
    QString clientName() const { return m_client; }
    QString serverName() const { return m_server; }
    // The server's address, reachable only inside the network namespaces
    // that this helper creates itself; never the machine's own network.
    QString serverAddress() const; // 10.231.0.2, in the network namespace made here

    enum class Cut {
        // The server's side of the pair goes down: the client's side loses
        // its carrier and drops what it sends.
        FarLinkDown,
        // The server still gets every packet, but its answers are thrown
        // away on its own side before they leave.
        AnswersLost,
    };
    // What `ip` said when the cut failed; empty when done.
    QString cut(Cut how);

private:
    QString m_client;
    QString m_server;
    QString m_error;
};

// Moves the calling thread into a network namespace for the life of the
// object: sockets it makes meanwhile belong to that namespace for good.
class NetNamespaceEntry
{
public:
    explicit NetNamespaceEntry(const QString &name);
    ~NetNamespaceEntry();
    NetNamespaceEntry(const NetNamespaceEntry &) = delete;
    NetNamespaceEntry &operator=(const NetNamespaceEntry &) = delete;

    QString error() const { return m_error; } // empty once inside

private:
    int m_home = -1; // the namespace the thread came from
    QString m_error;
};

// `ip`, where the system keeps it; empty when it is missing.
QString ipProgram();
