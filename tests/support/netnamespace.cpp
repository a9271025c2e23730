// SPDX-License-Identifier: MIT
#include "netnamespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

// Where `ip netns` keeps the namespaces it names.
const QString kNamespaceFolder = QStringLiteral("/var/run/netns");

// Both ends of the pair live inside the two network namespaces this helper
// creates itself and deletes again, never in the machine's own: these names
// and addresses meet nothing of the machine's nor of another test's.
const QString kNearLink = QStringLiteral("zelo-near");
const QString kFarLink = QStringLiteral("zelo-far");
const QString kClientAddress = QStringLiteral("10.231.0.1"); // in the network namespace made here
const QString kServerAddress = QStringLiteral("10.231.0.2"); // in the network namespace made here

// Runs `ip` with `arguments`; what it said when it failed, or empty.
QString runIp(const QStringList &arguments)
{
    const QString program = ipProgram();
    if (program.isEmpty())
        return QStringLiteral("`ip` is missing");
    QProcess ip;
    ip.setProcessChannelMode(QProcess::MergedChannels);
    ip.start(program, arguments);
    if (!ip.waitForFinished(10000)) {
        ip.kill();
        ip.waitForFinished(1000);
        return QStringLiteral("ip %1 did not finish").arg(arguments.join(QLatin1Char(' ')));
    }
    if (ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0)
        return {};
    return QStringLiteral("ip %1: %2")
        .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(ip.readAll()).trimmed());
}

void deleteNamespace(const QString &name)
{
    if (QFileInfo::exists(kNamespaceFolder + QLatin1Char('/') + name))
        runIp({QStringLiteral("netns"), QStringLiteral("delete"), name});
}

// A test process killed before its destructors ran (a timeout of ctest's)
// leaves its namespaces behind, named after its process id.
void deleteLeftoversOfDeadTests()
{
    static const QRegularExpression ours(QStringLiteral("^zelo-test-(\\d+)-\\d+-(client|server)$"));
    const QStringList names = QDir(kNamespaceFolder).entryList(QDir::Files | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = ours.match(name);
        if (match.hasMatch() && !QFileInfo::exists(QStringLiteral("/proc/") + match.captured(1)))
            deleteNamespace(name);
    }
}

// The effective capabilities of this process, as the kernel lists them.
quint64 effectiveCapabilities()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

} // namespace

QString ipProgram()
{
    // Not every PATH holds the system's administration folders.
    return QStandardPaths::findExecutable(QStringLiteral("ip"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                           QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

QString NetNamespacePair::whyUnavailable()
{
    if (ipProgram().isEmpty())
        return QStringLiteral("`ip` (iproute2) is missing");
    // Linux's capability numbers: making a namespace and naming it takes
    // CAP_SYS_ADMIN, its links and addresses CAP_NET_ADMIN.
    constexpr int kNetAdmin = 12;
    constexpr int kSysAdmin = 21;
    const quint64 capabilities = effectiveCapabilities();
    if ((capabilities & (quint64(1) << kNetAdmin)) == 0)
        return QStringLiteral("this process lacks CAP_NET_ADMIN (it runs as uid %1)")
            .arg(::geteuid());
    if ((capabilities & (quint64(1) << kSysAdmin)) == 0)
        return QStringLiteral("this process lacks CAP_SYS_ADMIN (it runs as uid %1)")
            .arg(::geteuid());
    return {};
}

NetNamespacePair::NetNamespacePair()
{
    static std::atomic<int> made{0};
    const QString stem = QStringLiteral("zelo-test-%1-%2").arg(::getpid()).arg(made.fetch_add(1));
    m_client = stem + QStringLiteral("-client");
    m_server = stem + QStringLiteral("-server");
    deleteLeftoversOfDeadTests();
    // A process id comes back in time; a namespace of its earlier owner
    // would take the new one's commands.
    deleteNamespace(m_client);
    deleteNamespace(m_server);

    const QList<QStringList> steps = {
        {QStringLiteral("netns"), QStringLiteral("add"), m_client},
        {QStringLiteral("netns"), QStringLiteral("add"), m_server},
        {QStringLiteral("-n"), m_client, QStringLiteral("link"), QStringLiteral("add"), kNearLink,
         QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
         QStringLiteral("name"), kFarLink, QStringLiteral("netns"), m_server},
        {QStringLiteral("-n"), m_client, QStringLiteral("address"), QStringLiteral("add"),
         kClientAddress + QStringLiteral("/30"), QStringLiteral("dev"), kNearLink},
        {QStringLiteral("-n"), m_server, QStringLiteral("address"), QStringLiteral("add"),
         kServerAddress + QStringLiteral("/30"), QStringLiteral("dev"), kFarLink},
        {QStringLiteral("-n"), m_client, QStringLiteral("link"), QStringLiteral("set"),
         QStringLiteral("lo"), QStringLiteral("up")},
        {QStringLiteral("-n"), m_server, QStringLiteral("link"), QStringLiteral("set"),
         QStringLiteral("lo"), QStringLiteral("up")},
        {QStringLiteral("-n"), m_client, QStringLiteral("link"), QStringLiteral("set"), kNearLink,
         QStringLiteral("up")},
        {QStringLiteral("-n"), m_server, QStringLiteral("link"), QStringLiteral("set"), kFarLink,
         QStringLiteral("up")},
    };
    for (const QStringList &step : steps) {
        m_error = runIp(step);
        if (!m_error.isEmpty())
            return;
    }
}

NetNamespacePair::~NetNamespacePair()
{
    // A socket of the test's may hold the client's namespace a while
    // longer; the pair goes at once all the same.
    if (QFileInfo::exists(kNamespaceFolder + QLatin1Char('/') + m_client))
        runIp({QStringLiteral("-n"), m_client, QStringLiteral("link"), QStringLiteral("delete"),
               kNearLink});
    deleteNamespace(m_client);
    deleteNamespace(m_server);
}

QString NetNamespacePair::serverAddress() const
{
    return kServerAddress;
}

QString NetNamespacePair::cut(Cut how)
{
    switch (how) {
    case Cut::FarLinkDown:
        return runIp({QStringLiteral("-n"), m_server, QStringLiteral("link"), QStringLiteral("set"),
                      kFarLink, QStringLiteral("down")});
    case Cut::AnswersLost:
        // A blackhole route drops the server's packets to the client where
        // they start: no ICMP, no reset, no word to the client.
        return runIp({QStringLiteral("-n"), m_server, QStringLiteral("route"),
                      QStringLiteral("add"), QStringLiteral("blackhole"),
                      kClientAddress + QStringLiteral("/32")});
    }
    return QStringLiteral("no such cut");
}

NetNamespaceEntry::NetNamespaceEntry(const QString &name)
{
    // The calling thread's own namespace, not the main thread's.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_home < 0) {
        m_error = QStringLiteral("cannot open this thread's network namespace: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const QString path = kNamespaceFolder + QLatin1Char('/') + name;
    const int target = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (target < 0) {
        m_error = QStringLiteral("cannot open %1: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    } else if (::setns(target, CLONE_NEWNET) != 0) {
        m_error = QStringLiteral("cannot enter %1: %2")
                      .arg(name, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (target >= 0)
        ::close(target);
    if (!m_error.isEmpty()) {
        ::close(m_home);
        m_home = -1;
    }
}

NetNamespaceEntry::~NetNamespaceEntry()
{
    if (m_home < 0)
        return;
    // Back home, or the thread's next sockets would go to a namespace that
    // is about to be deleted.
    if (::setns(m_home, CLONE_NEWNET) != 0)
        qFatal("cannot return to the network namespace it came from: %s", std::strerror(errno));
    ::close(m_home);
}
