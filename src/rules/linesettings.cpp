// SPDX-License-Identifier: MIT
#include "linesettings.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace zelo {

namespace {

// Every number of the text is read the same way: decimal digits alone,
// leading zeros allowed, no sign.
std::optional<int> readNumber(const QString &part)
{
    // The digit test refuses what toInt alone would take, such as a sign in "+8" or "-1"; an empty
    // part fails too.
    const bool digitsOnly = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    bool fits = false;
    // fits is false when the digits overflow int, so "99999999999" fails instead of yielding a
    // wrong number.
    const int number = part.toInt(&fits, 10);
    if (!digitsOnly || !fits)
        return std::nullopt;
    return number;
}

bool within(std::optional<int> number, int lowest, int highest)
{
    return number && *number >= lowest && *number <= highest;
}

} // namespace

std::variant<LineSettings, QString> parseLineSettings(const QString &text)
{
    // Every comma splits, so a trailing comma makes a fifth part and fails; each part is trimmed
    // below, so "2400, n, 8, 1" passes.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QStringLiteral("\"%1\" is no line setting: write baud,parity,data bits,stop bits, "
                              "for example 2400,n,8,1")
            .arg(text);

    const QString baud = parts[0].trimmed();
    const QString parity = parts[1].trimmed().toLower();
    const QString data = parts[2].trimmed();
    const QString stop = parts[3].trimmed();
    const std::optional<int> baudRate = readNumber(baud);
    const std::optional<int> dataBits = readNumber(data);
    const std::optional<int> stopBits = readNumber(stop);

    // The parts are checked in the order baud, parity, data bits, stop bits, and the message names
    // only the first one that is wrong.
    if (!within(baudRate, kLowestBaudRate, kHighestBaudRate))
        return QStringLiteral("baud rate \"%1\" cannot be set: serial lines run from %2 to %3 baud")
            .arg(baud, QString::number(kLowestBaudRate), QString::number(kHighestBaudRate));
    // Without the size check, "ne" or "ms" would pass as pieces of "neoms"; parity was
    // lower-cased, so "N" passes.
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity))
        return QStringLiteral("parity \"%1\" is unknown: use n, e, o, m or s")
            .arg(parts[1].trimmed());
    if (!within(dataBits, 5, 8))
        return QStringLiteral("data bits \"%1\" cannot be set: use 5, 6, 7 or 8").arg(data);
    if (!within(stopBits, 1, 2))
        return QStringLiteral("stop bits \"%1\" cannot be set: use 1 or 2").arg(stop);
    return LineSettings{*baudRate, parity.at(0).toLatin1(), *dataBits, *stopBits};
}

bool runsAtRate(int running, int asked)
{
    // Within 2 % as |running - asked| × 50 <= asked: asked 9600 allows 192, so 9792 passes and
    // 9793 fails; qint64 keeps the product from overflowing int for any running rate.
    return std::abs(qint64(running) - asked) * 50 <= asked;
}

QString formatLineSettings(const LineSettings &settings)
{
    // Writes the form parseLineSettings reads: settings from "9600, E ,7,2" format as
    // "9600,e,7,2".
    return QStringLiteral("%1,%2,%3,%4")
        .arg(settings.baudRate)
        .arg(QLatin1Char(settings.parity))
        .arg(settings.dataBits)
        .arg(settings.stopBits);
}

} // namespace zelo
