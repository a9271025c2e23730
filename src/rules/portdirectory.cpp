// SPDX-License-Identifier: MIT
#include "portdirectory.h"

namespace zelo {

namespace {

// Pseudo-terminal slaves (/dev/pts/N) have these majors and no entry in sysfs.
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;
// Bluetooth serial ports (/dev/rfcommN). One bound with `rfcomm bind` is
// listed without a `device` entry until it connects.
constexpr unsigned kRfcommMajor = 216;

QString numbers(DeviceNumber number)
{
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
    const QString base = configHome.isEmpty() ? home + QStringLiteral("/.config") : configHome;
    return base + QStringLiteral("/zelo/ports");
}

QString portLinkPathIn(const QString &directory, int portNumber)
{
    return directory + QStringLiteral("/COM") + QString::number(portNumber);
}

QString defaultPortDevice(int portNumber)
{
    return QStringLiteral("/dev/ttyUSB%1").arg(portNumber - 1);
}

QString lockFileName(const QString &devicePath)
{
    const QString dev = QStringLiteral("/dev/");
    QString name = devicePath.startsWith(dev) ? devicePath.mid(dev.size()) : devicePath;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

QString whyNoSerialLine(DeviceNumber number, const CharDeviceListing &listing)
{
    if (number.major >= kFirstPtySlaveMajor && number.major <= kLastPtySlaveMajor)
        return {};
    // A serial line is a tty with hardware behind it (on-board, USB, Bluetooth):
    // the terminal, the consoles and the pseudo-terminal master are ttys without.
    if (listing.subsystem.isEmpty())
        return QStringLiteral("the system does not say what device %1 is").arg(numbers(number));
    if (listing.subsystem != QStringLiteral("tty"))
        return QStringLiteral("it is a device of kind \"%1\"").arg(listing.subsystem);
    if (!listing.hardwareBehind && number.major != kRfcommMajor)
        return QStringLiteral("it is a terminal with no line behind it");
    return {};
}

PortDevice judgePortDevice(const PortFacts &facts)
{
    if (!isPortNumber(facts.portNumber))
        return {{}, noPortNumber(QString::number(facts.portNumber)), false, {}};
    const auto refused = [&](const QString &why, bool missing = false) {
        return PortDevice{{}, why, missing, facts.node};
    };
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
    const QString notALine = whyNoSerialLine(facts.node.number, facts.listing);
    if (!notALine.isEmpty())
        return refused(QStringLiteral("%1 (%2) is no serial line: %3")
                           .arg(facts.shown, facts.target, notALine));
    // Opening it would put the operator's own shell into raw, exclusive mode.
    if (facts.controllingTerminal == facts.node.number)
        return refused(QStringLiteral("%1 (%2) is the terminal that ZELO runs in")
                           .arg(facts.shown, facts.target));
    const QString lockName = lockFileName(facts.target);
    if (lockName.size() > kLongestLockFileName)
        return refused(QStringLiteral("%1 (%2): the device path is too long for its lock file "
                                      "\"%3\" (%4 characters, at most %5)")
                           .arg(facts.shown, facts.target, lockName,
                                QString::number(lockName.size()),
                                QString::number(kLongestLockFileName)));
    return {facts.target, {}, false, facts.node};
}

QString whyNotTheDeviceChecked(const DeviceNode &checked, const DeviceNode &opened)
{
    if (opened.kind != DeviceNode::Kind::CharDevice)
        return QStringLiteral("what was opened is no character device");
    if (opened.number != checked.number)
        return QStringLiteral("device %1 was checked, but device %2 was opened")
            .arg(numbers(checked.number), numbers(opened.number));
    if (opened.nodeFileSystem != checked.nodeFileSystem || opened.nodeInode != checked.nodeInode)
        return QStringLiteral("the device %1 was made anew after it was checked")
            .arg(numbers(checked.number));
    return {};
}

QString howToGainAccess(const DeviceAccess &access)
{
    if (access.group.isEmpty() || !access.groupMayReadAndWrite || access.superuserGroup)
        return {};
    const QString join = access.hasAdduser ? QStringLiteral("sudo adduser $USER %1")
                                           : QStringLiteral("sudo usermod -aG %1 $USER");
    return QStringLiteral("the device belongs to the group \"%1\": join it with "
                          "\"%2\", then log in again")
        .arg(access.group, join.arg(access.group));
}

} // namespace zelo
