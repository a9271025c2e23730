// SPDX-License-Identifier: MIT
#include "portdirectory.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelo {

namespace {

// Pseudo-terminal slaves (/dev/pts/N) have these majors and no entry in sysfs.
constexpr unsigned kFirstPtySlaveMajor = 136;
// The range is inclusive; whyNoSerialLine accepts every major in it before looking at any listing.
constexpr unsigned kLastPtySlaveMajor = 143;
// Bluetooth serial ports (/dev/rfcommN). One bound with `rfcomm bind` is
// listed without a `device` entry until it connects.
constexpr unsigned kRfcommMajor = 216;

// Only a-z and A-Z count, the letters schemes and host names are checked against.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString numbers(DeviceNumber number)
{
    // "major:minor", the form of the /sys/dev/char names, e.g. "188:0".
    return QStringLiteral("%1:%2").arg(number.major).arg(number.minor);
}

} // namespace

bool isPortNumber(int number)
{
    return number >= kLowestPortNumber && number <= kHighestPortNumber;
}

QString portName(int number)
{
    return QStringLiteral("COM %1").arg(number);
}

QString noPortNumber(const QString &shown)
{
    return QStringLiteral("%1 is no port number (%2 to %3)")
        .arg(shown)
        .arg(kLowestPortNumber)
        .arg(kHighestPortNumber);
}

QString portDirectoryFor(const QString &configHome, const QString &home)
{
    // An empty configHome falls back to home: "/home/op" gives "/home/op/.config/zelo/ports".
    const QString base = configHome.isEmpty() ? home + QStringLiteral("/.config") : configHome;
    return base + QStringLiteral("/zelo/ports");
}

QString portLinkPathIn(const QString &directory, int portNumber)
{
    return directory + QStringLiteral("/COM") + QString::number(portNumber);
}

QString defaultPortDevice(int portNumber)
{
    // COM 1 is /dev/ttyUSB0; callers pass a number that isPortNumber accepts.
    return QStringLiteral("/dev/ttyUSB%1").arg(portNumber - 1);
}

QString lockFileName(const QString &devicePath)
{
    const QString dev = QStringLiteral("/dev/");
    // Only a leading "/dev/" is dropped and every further slash becomes "_", so the name stays one
    // file name: "/tmp/x" gives "LCK.._tmp_x".
    QString name = devicePath.startsWith(dev) ? devicePath.mid(dev.size()) : devicePath;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

QString remoteAddressText(const RemoteAddress &address)
{
    // Any colon marks an IPv6 address, bracketed so the port's colon stays apart: "::1" and 7001
    // give "[::1]:7001".
    const bool v6 = address.host.contains(QLatin1Char(':'));
    return (v6 ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2"))
        .arg(address.host)
        .arg(address.port);
}

namespace {

// RFC 3986: a letter, then letters, digits, "+", "-" and ".".
qsizetype schemeLength(const QString &text)
{
    if (text.isEmpty() || !isAsciiLetter(text.at(0)))
        return 0;
    qsizetype at = 1;
    while (at < text.size() && (isAsciiLetter(text.at(at)) || isAsciiDigit(text.at(at)) ||
                                QStringLiteral("+-.").contains(text.at(at))))
        ++at;
    // The length counts only when "://" follows, so "COM3" or "C:/x" give 0 and judgeLinkText
    // reads them as local paths.
    return text.mid(at).startsWith(QStringLiteral("://")) ? at : 0;
}

LinkText malformed(const QString &text, const QString &why)
{
    return {LinkText::Kind::Malformed, {}, QStringLiteral("\"%1\" %2").arg(text, why)};
}

bool isHostNameCharacter(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char('_');
}

bool isIpv6Character(QChar c)
{
    return isAsciiDigit(c) ||
           (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')) ||
           c == QLatin1Char(':') || c == QLatin1Char('.');
}

} // namespace

LinkText judgeLinkText(const QString &text)
{
    const qsizetype scheme = schemeLength(text);
    // No scheme gives the default LinkText: Local, with no remote and no reason.
    if (scheme == 0)
        return {};
    if (text.left(scheme).toLower() != QStringLiteral("rfc2217"))
        return malformed(text,
                         QStringLiteral("names no kind of port ZELO knows (rfc2217://HOST:PORT)"));
    const QString rest = text.mid(scheme + 3);
    QString host;
    QString afterHost;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return malformed(
                text, QStringLiteral("opens a bracket for an IPv6 address and never closes it"));
        // "[::1]:7001" gives host "::1" and afterHost ":7001".
        host = rest.mid(1, close - 1);
        // A bracketed host needs a colon and only hex digits, colons and dots, so "[]" and
        // "[studio]" fail.
        if (host.isEmpty() || !host.contains(QLatin1Char(':')) ||
            !std::all_of(host.cbegin(), host.cend(), isIpv6Character))
            return malformed(text, QStringLiteral("holds no IPv6 address in its brackets"));
        afterHost = rest.mid(close + 1);
    } else {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        host = colon < 0 ? rest : rest.left(colon);
        afterHost = colon < 0 ? QString() : rest.mid(colon);
        // A second colon outside brackets can only belong to an unbracketed IPv6 address.
        if (colon >= 0 && rest.indexOf(QLatin1Char(':'), colon + 1) >= 0)
            return malformed(text, QStringLiteral("holds an IPv6 address without brackets "
                                                  "(rfc2217://[ADDRESS]:PORT)"));
        if (host.isEmpty())
            return malformed(text, QStringLiteral("names no host"));
        if (!std::all_of(host.cbegin(), host.cend(), isHostNameCharacter))
            return malformed(text,
                             QStringLiteral("names no host: \"%1\" is no host name").arg(host));
    }
    if (!afterHost.startsWith(QLatin1Char(':')) || afterHost.size() == 1)
        return malformed(text, QStringLiteral("names no TCP port (rfc2217://HOST:PORT)"));
    const QString digits = afterHost.mid(1);
    if (!std::all_of(digits.cbegin(), digits.cend(), isAsciiDigit))
        return malformed(text,
                         QStringLiteral("names no TCP port: \"%1\" is no number").arg(digits));
    bool ok = false;
    // Seven or more digits are refused unconverted, keeping toULongLong far from overflow; leading
    // zeros pass, so "07001" is port 7001, while "0007001" counts as 0 and is refused.
    const qulonglong port = digits.size() <= 6 ? digits.toULongLong(&ok) : 0;
    if (!ok || port == 0 || port > 65535)
        return malformed(
            text, QStringLiteral("names no TCP port: %1 is not from 1 to 65535").arg(digits));
    return {LinkText::Kind::Remote, {host, quint16(port)}, {}};
}

QString whyNoSerialLine(DeviceNumber number, const CharDeviceListing &listing)
{
    // Pseudo-terminal slaves are accepted first because they have no listing, which the next test
    // would refuse.
    if (number.major >= kFirstPtySlaveMajor && number.major <= kLastPtySlaveMajor)
        return {};
    // A serial line is a tty with hardware behind it (on-board, USB, Bluetooth):
    // the terminal, the consoles and the pseudo-terminal master are ttys without.
    if (listing.subsystem.isEmpty())
        return QStringLiteral("the system does not say what device %1 is").arg(numbers(number));
    if (listing.subsystem != QStringLiteral("tty"))
        return QStringLiteral("it is a device of kind \"%1\"").arg(listing.subsystem);
    // The rfcomm major is the one tty taken without hardware behind it.
    if (!listing.hardwareBehind && number.major != kRfcommMajor)
        return QStringLiteral("it is a terminal with no line behind it");
    return {};
}

PortDevice judgePortDevice(const PortFacts &facts)
{
    // A bad number is refused before anything else and carries no node, unlike refused below,
    // which keeps the node found.
    if (!isPortNumber(facts.portNumber))
        return {{}, noPortNumber(QString::number(facts.portNumber)), false, {}, {}, {}};
    const auto refused = [&](const QString &why, bool missing = false) {
        return PortDevice{{}, why, missing, facts.node, {}, {}};
    };
    // The link's own text is judged before its target, so a remote link is used even though its
    // target leads nowhere; a Local text falls through to the device checks.
    if (facts.linked) {
        const LinkText link = judgeLinkText(facts.linkText);
        if (link.kind == LinkText::Kind::Malformed)
            return refused(QStringLiteral("%1 is no usable port: %2").arg(facts.shown, link.why));
        if (link.kind == LinkText::Kind::Remote)
            return {facts.linkText, {}, false, {}, {}, link.remote};
    }
    // missing is set only when nothing stands behind the number (empty target or Missing node),
    // not for a node of the wrong kind.
    if (facts.target.isEmpty())
        return refused(QStringLiteral("%1 points at nothing").arg(facts.shown), true);
    switch (facts.node.kind) {
    case DeviceNode::Kind::Missing:
        return refused(QStringLiteral("%1 does not exist").arg(facts.shown), true);
    case DeviceNode::Kind::Other:
        return refused(QStringLiteral("%1 is no serial device").arg(facts.shown));
    case DeviceNode::Kind::CharDevice:
        break;
    }
    // The checks run in order: serial line, the operator's own terminal, then the lock file's
    // length; the first that fails is reported.
    const QString notALine = whyNoSerialLine(facts.node.number, facts.listing);
    if (!notALine.isEmpty())
        return refused(QStringLiteral("%1 (%2) is no serial line: %3")
                           .arg(facts.shown, facts.target, notALine));
    // Opening it would put the operator's own shell into raw, exclusive mode.
    if (facts.controllingTerminal == facts.node.number)
        return refused(QStringLiteral("%1 (%2) is the terminal that ZELO runs in")
                           .arg(facts.shown, facts.target));
    const QString lockName = lockFileName(facts.target);
    // "LCK.." takes five characters, so a path under /dev/ may keep at most 250 characters after
    // that prefix.
    if (lockName.size() > kLongestLockFileName)
        return refused(QStringLiteral("%1 (%2): the device path is too long for its lock file "
                                      "\"%3\" (%4 characters, at most %5)")
                           .arg(facts.shown, facts.target, lockName,
                                QString::number(lockName.size()),
                                QString::number(kLongestLockFileName)));
    // On success error is empty, missing is false, and the node checked goes along so
    // whyNotTheDeviceChecked can compare it with what opens.
    return {facts.target, {}, false, facts.node, facts.throughProcess, {}};
}

bool isProcessDescriptor(const QString &path)
{
    // Built once; the anchors make the whole path match, so "/proc/self/fd/3" and
    // "/proc/12/task/14/fd/0" match and "/proc/12/fd/x" does not.
    static const QRegularExpression descriptor(
        QStringLiteral("^/proc/([0-9]+|self|thread-self)(/task/[0-9]+)?/fd/[0-9]+$"));
    return descriptor.match(path).hasMatch();
}

QString whyNotTheDeviceChecked(const DeviceNode &checked, const DeviceNode &opened)
{
    // Kind first, then numbers, then the node's place, so the message names the first difference
    // found.
    if (opened.kind != DeviceNode::Kind::CharDevice)
        return QStringLiteral("what was opened is no character device");
    if (opened.number != checked.number)
        return QStringLiteral("device %1 was checked, but device %2 was opened")
            .arg(numbers(checked.number), numbers(opened.number));
    // Same numbers on a node with another file system or inode still count as a different device:
    // the node was replaced after the check.
    if (opened.nodeFileSystem != checked.nodeFileSystem || opened.nodeInode != checked.nodeInode)
        return QStringLiteral("the device %1 was made anew after it was checked")
            .arg(numbers(checked.number));
    return {};
}

QString howToGainAccess(const DeviceAccess &access)
{
    // No advice when the group has no name, its members could not read and write anyway, or it is
    // root's group.
    if (access.group.isEmpty() || !access.groupMayReadAndWrite || access.superuserGroup)
        return {};
    // join.arg puts the group into the command: group "dialout" without adduser gives "sudo
    // usermod -aG dialout $USER".
    const QString join = access.hasAdduser ? QStringLiteral("sudo adduser $USER %1")
                                           : QStringLiteral("sudo usermod -aG %1 $USER");
    return QStringLiteral("the device belongs to the group \"%1\": join it with "
                          "\"%2\", then log in again")
        .arg(access.group, join.arg(access.group));
}

} // namespace zelo
