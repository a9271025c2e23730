// SPDX-License-Identifier: MIT
// The line settings text. The whole input is read as a settings text; its
// first bytes also pick settings to write out and read back, and the next
// ones a rate and a UART clock to divide.
#include "fuzzcheck.h"

#include "linesettings.h"
#include "serialdriver.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace zelo;

namespace {

bool inRange(const LineSettings &s)
{
    return s.baudRate >= kLowestBaudRate && s.baudRate <= kHighestBaudRate &&
           std::strchr("neoms", s.parity) != nullptr && s.parity != '\0' && s.dataBits >= 5 &&
           s.dataBits <= 8 && (s.stopBits == 1 || s.stopBits == 2);
}

bool accepted(const QString &text)
{
    return std::holds_alternative<LineSettings>(parseLineSettings(text));
}

// Any settings in range survive writing out and reading back.
void checkRoundTrip(const std::uint8_t *data, std::size_t size)
{
    if (size < 6)
        return;
    LineSettings settings;
    settings.baudRate =
        kLowestBaudRate + int((std::uint32_t(data[0]) << 16 | data[1] << 8 | data[2]) %
                              (kHighestBaudRate - kLowestBaudRate + 1));
    settings.parity = "neoms"[data[3] % 5];
    settings.dataBits = 5 + data[4] % 4;
    settings.stopBits = 1 + data[5] % 2;
    const QString text = formatLineSettings(settings);
    const auto back = parseLineSettings(text);
    FUZZ_CHECK(std::holds_alternative<LineSettings>(back), text);
    FUZZ_CHECK(std::get<LineSettings>(back) == settings, text);
    // A device running the rate asked for runs it; one running twice or
    // half of it does not.
    FUZZ_CHECK(runsAtRate(settings.baudRate, settings.baudRate), text);
    FUZZ_CHECK(!runsAtRate(settings.baudRate * 2, settings.baudRate), text);
    FUZZ_CHECK(!runsAtRate(settings.baudRate / 2, settings.baudRate), text);
}

// What a UART's whole-number divisor makes of a rate: a divisor the register
// holds, a rate between the slowest and fastest the clock makes, the rate
// asked where the clock divides into it, and a rate taken only where it is
// within 2 % of the one asked (give or take the rounding to whole baud).
void checkUartDivisor(const std::uint8_t *data, std::size_t size)
{
    if (size < 13)
        return;
    const int asked =
        kLowestBaudRate + int((std::uint32_t(data[6]) << 16 | data[7] << 8 | data[8]) %
                              (kHighestBaudRate - kLowestBaudRate + 1));
    const int baudBase =
        1 + int((std::uint32_t(data[9]) << 24 | data[10] << 16 | data[11] << 8 | data[12]) %
                0x7FFFFFFFu);
    const QString input = QStringLiteral("%1 on %2").arg(asked).arg(baudBase);
    const DividedRate divided = divideUartClock(asked, baudBase);
    const qint64 divisor = divided.divisor;
    FUZZ_CHECK(divisor >= 1 && divisor <= kLargestUartDivisor, input);
    FUZZ_CHECK(divided.baud <= baudBase && divided.baud >= baudBase / kLargestUartDivisor, input);
    FUZZ_CHECK(std::abs(divided.baud * divisor - baudBase) * 2 <= divisor, input);
    if (baudBase % asked == 0 && baudBase / asked <= kLargestUartDivisor)
        FUZZ_CHECK(divisor == baudBase / asked && divided.baud == asked, input);
    if (runsAtRate(divided.baud, asked))
        FUZZ_CHECK(std::abs(baudBase - asked * divisor) * 50 <= asked * divisor + 25 * divisor,
                   input);
}

// A refusal names the first part that is wrong: every part before it is
// accepted when the parts after it are replaced by good ones.
void checkRefusal(const QString &text, const QString &message)
{
    FUZZ_CHECK(!message.isEmpty(), text);
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) {
        FUZZ_CHECK(message.contains(QStringLiteral("\"%1\"").arg(text)), text);
        return;
    }
    static const QStringList good = {QStringLiteral("2400"), QStringLiteral("n"),
                                     QStringLiteral("8"), QStringLiteral("1")};
    static const QStringList names = {QStringLiteral("baud rate"), QStringLiteral("parity"),
                                      QStringLiteral("data bits"), QStringLiteral("stop bits")};
    int named = 0;
    while (named < 4 && !message.startsWith(names[named]))
        ++named;
    FUZZ_CHECK(named < 4, text);
    FUZZ_CHECK(message.contains(QStringLiteral("\"%1\"").arg(parts[named].trimmed())), text);
    QStringList probe = good;
    for (int i = 0; i < named; ++i)
        probe[i] = parts[i];
    FUZZ_CHECK(accepted(probe.join(QLatin1Char(','))), text);
    probe[named] = parts[named];
    FUZZ_CHECK(!accepted(probe.join(QLatin1Char(','))), text);
}

// Every number of the text is read one way: a leading zero on baud rate,
// data bits or stop bits changes nothing.
void checkLeadingZeros(const QString &text, const std::variant<LineSettings, QString> &result)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return;
    for (int number : {0, 2, 3}) {
        QStringList padded = parts;
        padded[number] = QLatin1Char('0') + parts[number].trimmed();
        const auto again = parseLineSettings(padded.join(QLatin1Char(',')));
        FUZZ_CHECK(again.index() == result.index(), text);
        if (const auto *settings = std::get_if<LineSettings>(&result))
            FUZZ_CHECK(std::get<LineSettings>(again) == *settings, text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    checkRoundTrip(data, size);
    checkUartDivisor(data, size);

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto result = parseLineSettings(text);
    checkLeadingZeros(text, result);
    if (const auto *message = std::get_if<QString>(&result)) {
        checkRefusal(text, *message);
        return 0;
    }
    // Whatever is accepted is in range and reads the same once written out.
    const LineSettings settings = std::get<LineSettings>(result);
    FUZZ_CHECK(inRange(settings), text);
    const QString written = formatLineSettings(settings);
    const auto again = parseLineSettings(written);
    FUZZ_CHECK(std::holds_alternative<LineSettings>(again), text);
    FUZZ_CHECK(std::get<LineSettings>(again) == settings, text);
    return 0;
}
