// SPDX-License-Identifier: MIT
#include "linesettings.h"

#include <QStringList>

namespace zelo {

namespace {

// Rates above this are refused by parseLineSettings, whose message quotes the limit.
constexpr int kHighestBaudRate = 4000000;

} // namespace

std::variant<LineSettings, QString> parseLineSettings(const QString &text)
{
    // Empty fields still count as parts, so "9600,,8,1" passes this check and is refused at the
    // parity step.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QStringLiteral("\"%1\" is no line setting: write baud,parity,data bits,stop bits, "
                              "for example 2400,n,8,1")
            .arg(text);

    LineSettings settings;
    bool ok = false;
    // Each field is trimmed first, so " 9600 , n , 8 , 1" parses like "9600,n,8,1".
    settings.baudRate = parts[0].trimmed().toInt(&ok);
    if (!ok || settings.baudRate <= 0 || settings.baudRate > kHighestBaudRate)
        return QStringLiteral("baud rate \"%1\" cannot be set: give a whole number from 1 to %2")
            .arg(parts[0].trimmed(), QString::number(kHighestBaudRate));

    const QString parity = parts[1].trimmed().toLower();
    // The size check is needed because contains() alone would accept a run of letters such as "ne"
    // or "ms".
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity))
        return QStringLiteral("parity \"%1\" is unknown: use n, e, o, m or s")
            .arg(parts[1].trimmed());
    // Stored lower-case, so "E" is kept as 'e' and formatLineSettings writes it back lower-case.
    settings.parity = parity.at(0).toLatin1();

    settings.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || settings.dataBits < 5 || settings.dataBits > 8)
        return QStringLiteral("data bits \"%1\" cannot be set: use 5, 6, 7 or 8")
            .arg(parts[2].trimmed());

    const QString stop = parts[3].trimmed();
    // Compared as text, so "1.5" or "01" is refused rather than converted.
    if (stop != QLatin1String("1") && stop != QLatin1String("2"))
        return QStringLiteral("stop bits \"%1\" cannot be set: use 1 or 2").arg(stop);
    settings.stopBits = stop.toInt();
    return settings;
}

QString formatLineSettings(const LineSettings &settings)
{
    // The same comma form that parseLineSettings reads, for example 2400,n,8,1.
    return QStringLiteral("%1,%2,%3,%4")
        .arg(settings.baudRate)
        .arg(QLatin1Char(settings.parity))
        .arg(settings.dataBits)
        .arg(settings.stopBits);
}

} // namespace zelo
