// SPDX-License-Identifier: MIT
#include "portlookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace zelo {

QString portDirectory()
{
    return portDirectoryFor(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

QString portLinkPath(int portNumber)
{
    return portLinkPathIn(portDirectory(), portNumber);
}

#ifndef Q_OS_WIN
namespace {

DeviceNumber numberOf(dev_t device)
{
    return {::major(device), ::minor(device)};
}

DeviceNode nodeOf(const struct stat &info)
{
    DeviceNode node;
    node.kind = S_ISCHR(info.st_mode) ? DeviceNode::Kind::CharDevice : DeviceNode::Kind::Other;
    if (node.kind == DeviceNode::Kind::CharDevice)
        node.number = numberOf(info.st_rdev);
    node.nodeFileSystem = quint64(info.st_dev);
    node.nodeInode = quint64(info.st_ino);
    return node;
}

// What the link at `path` says; empty where it is no link.
QString linkText(const QString &path)
{
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), text.data(), size_t(text.size()));
    if (length < 0 || length >= text.size())
        return {};
    return QFile::decodeName(text.left(length));
}

// The process's descriptor that the link at `path` leads through, following
// link after link (relative ones from their own folder); empty where it
// leads through none.
QString processDescriptorOnTheWay(const QString &path)
{
    QString hop = path;
    for (int step = 0; step < 40; ++step) {
        if (isProcessDescriptor(hop))
            return hop;
        const QString next = linkText(hop);
        if (next.isEmpty())
            return {};
        hop = QDir::cleanPath(QDir(QFileInfo(hop).path()).filePath(next));
    }
    return {};
}

// Whether the system has Debian's adduser. It is looked for in sbin too, as
// an operator's own PATH often leaves that out. Fedora's adduser is only
// another name for useradd, which would make a new user, so it does not count.
bool hasAdduser()
{
    const QString name = QStringLiteral("adduser");
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/local/sbin"),
                                                      QStringLiteral("/usr/sbin"),
                                                      QStringLiteral("/sbin")});
    return !found.isEmpty() &&
           QFileInfo(QFileInfo(found).canonicalFilePath()).fileName() != QStringLiteral("useradd");
}

} // namespace

CharDeviceListing listCharDevice(dev_t device)
{
    const QString node =
        QStringLiteral("/sys/dev/char/%1:%2").arg(::major(device)).arg(::minor(device));
    const QFileInfo subsystem(node + QStringLiteral("/subsystem"));
    if (!subsystem.exists())
        return {};
    return {QFileInfo(subsystem.symLinkTarget()).fileName(),
            QFileInfo::exists(node + QStringLiteral("/device"))};
}

DeviceDriver deviceDriver(dev_t device)
{
    const auto linkedName = [](const QString &entry) {
        const QString target = QFileInfo(entry).symLinkTarget();
        return target.isEmpty() ? QString() : QFileInfo(target).fileName();
    };
    QString hardware =
        QFileInfo(
            QStringLiteral("/sys/dev/char/%1:%2/device").arg(::major(device)).arg(::minor(device)))
            .canonicalFilePath();
    // Since Linux 6.5 a UART's tty hangs from the serial core's own port and
    // controller devices ("serial-base"); the driver of the hardware is the
    // one above them.
    for (int level = 0; !hardware.isEmpty() && level < 4; ++level) {
        const DeviceDriver listed{linkedName(hardware + QStringLiteral("/driver")),
                                  linkedName(hardware + QStringLiteral("/subsystem"))};
        if (listed.bus != QLatin1String("serial-base"))
            return listed;
        hardware = QFileInfo(hardware).path();
    }
    return {};
}

QString whyNoSerialLine(dev_t device)
{
    return whyNoSerialLine(numberOf(device), listCharDevice(device));
}

std::optional<DeviceNumber> terminalFromProcStat(const QByteArray &stat)
{
    // The seventh field, counted after the command name in parentheses,
    // which may hold anything, blanks and parentheses too.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // state, parent, process group, session, terminal
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    if (fields.size() < 5)
        return std::nullopt;
    bool ok = false;
    const uint encoded = fields[4].toUInt(&ok);
    if (!ok || encoded == 0)
        return std::nullopt;
    return numberOf(dev_t(encoded));
}

std::optional<DeviceNumber> controllingTerminal()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    return terminalFromProcStat(stat.readAll());
}

DeviceNode openedDeviceNode(int descriptor)
{
    struct stat info {
    };
    if (::fstat(descriptor, &info) != 0)
        return {};
    return nodeOf(info);
}

DeviceAccess deviceAccess(const QString &path)
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const group *owner = ::getgrgid(info.st_gid);
    return {owner ? QString::fromLocal8Bit(owner->gr_name) : QString(),
            (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP), info.st_gid == 0,
            hasAdduser()};
}

bool writeDenied(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0 &&
           errno == EACCES;
}
#endif

PortFacts findPortFacts(int portNumber)
{
    PortFacts facts;
    facts.portNumber = portNumber;
    if (!isPortNumber(portNumber))
        return facts;
#ifdef Q_OS_WIN
    facts.shown = facts.target = QStringLiteral("COM%1").arg(portNumber);
#else
    const QFileInfo link(portLinkPath(portNumber));
    facts.linked = link.isSymLink() || link.exists();
    facts.shown = facts.linked ? link.filePath() : defaultPortDevice(portNumber);
    // A server's address is the link's own text: as a path it leads nowhere.
    if (link.isSymLink())
        facts.linkText = linkText(facts.shown);
    if (judgeLinkText(facts.linkText).kind != LinkText::Kind::Local)
        return facts;
    facts.target = facts.linked ? link.canonicalFilePath() : facts.shown;
    if (facts.linked)
        facts.throughProcess = processDescriptorOnTheWay(link.filePath());
    struct stat info {
    };
    if (facts.target.isEmpty() || ::stat(QFile::encodeName(facts.target).constData(), &info) != 0)
        return facts;
    facts.node = nodeOf(info);
    if (facts.node.kind == DeviceNode::Kind::CharDevice)
        facts.listing = listCharDevice(info.st_rdev);
    facts.controllingTerminal = controllingTerminal();
#endif
    return facts;
}

PortDevice resolvePortDevice(int portNumber)
{
#ifdef Q_OS_WIN
    if (isPortNumber(portNumber))
        return {QStringLiteral("COM%1").arg(portNumber), {}};
#endif
    return judgePortDevice(findPortFacts(portNumber));
}

} // namespace zelo
