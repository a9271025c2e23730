// SPDX-License-Identifier: MIT
#include "portdirectory.h"

#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace zelo {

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

QString portDirectory()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/zelo/ports");
}

QString portLinkPath(int portNumber)
{
    return portDirectory() + QStringLiteral("/COM") + QString::number(portNumber);
}

QString lockFileName(const QString &devicePath)
{
    const QString dev = QStringLiteral("/dev/");
    QString name = devicePath.startsWith(dev) ? devicePath.mid(dev.size()) : devicePath;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

#ifndef Q_OS_WIN
namespace {

// Pseudo-terminal slaves (/dev/pts/N) have these majors and no entry in sysfs.
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;

} // namespace

QString whyNoSerialLine(dev_t device)
{
    const unsigned major = ::major(device);
    if (major >= kFirstPtySlaveMajor && major <= kLastPtySlaveMajor)
        return {};
    // A serial line is a tty with hardware behind it (on-board, USB, Bluetooth):
    // the terminal, the consoles and the pseudo-terminal master are ttys without.
    const QString node = QStringLiteral("/sys/dev/char/%1:%2").arg(major).arg(::minor(device));
    const QFileInfo subsystem(node + QStringLiteral("/subsystem"));
    if (!subsystem.exists())
        return QStringLiteral("the system does not say what device %1:%2 is")
            .arg(major)
            .arg(::minor(device));
    const QString kind = QFileInfo(subsystem.symLinkTarget()).fileName();
    if (kind != QStringLiteral("tty"))
        return QStringLiteral("it is a device of kind \"%1\"").arg(kind);
    if (!QFileInfo::exists(node + QStringLiteral("/device")))
        return QStringLiteral("it is a terminal with no line behind it");
    return {};
}
#endif

PortDevice resolvePortDevice(int portNumber)
{
    if (!isPortNumber(portNumber))
        return {{}, noPortNumber(QString::number(portNumber))};
#ifdef Q_OS_WIN
    return {QStringLiteral("COM%1").arg(portNumber), {}};
#else
    const QFileInfo link(portLinkPath(portNumber));
    const QString candidate = link.isSymLink() || link.exists()
                                  ? link.canonicalFilePath()
                                  : QStringLiteral("/dev/ttyUSB%1").arg(portNumber - 1);
    const QString shown = link.isSymLink() || link.exists() ? link.filePath() : candidate;
    if (candidate.isEmpty())
        return {{}, QStringLiteral("%1 points at nothing").arg(shown), true};
    struct stat info {
    };
    if (::stat(QFile::encodeName(candidate).constData(), &info) != 0)
        return {{}, QStringLiteral("%1 does not exist").arg(shown), true};
    if (!S_ISCHR(info.st_mode))
        return {{}, QStringLiteral("%1 is no serial device").arg(shown)};
    const QString notALine = whyNoSerialLine(info.st_rdev);
    if (!notALine.isEmpty())
        return {{},
                QStringLiteral("%1 (%2) is no serial line: %3").arg(shown, candidate, notALine)};
    const QString lockName = lockFileName(candidate);
    if (lockName.size() > kLongestLockFileName)
        return {{},
                QStringLiteral("the device path %1 is too long for its lock file \"%2\" "
                               "(%3 characters, at most %4)")
                    .arg(candidate, lockName)
                    .arg(lockName.size())
                    .arg(kLongestLockFileName)};
    return {candidate, {}};
#endif
}

} // namespace zelo
