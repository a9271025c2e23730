// SPDX-License-Identifier: MIT
#include "portdirectory.h"

#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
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
    return {candidate, {}};
#endif
}

} // namespace zelo
