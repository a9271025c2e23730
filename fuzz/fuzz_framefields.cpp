// SPDX-License-Identifier: MIT
// The field reading and writing rules and the frame check. The input is up to
// six field texts, one a line, as the operator could have typed them.
#include "fuzzcheck.h"

#include "fieldvalue.h"
#include "framecheck.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>

using namespace zelo;

namespace {

bool isHexDigit(QChar c)
{
    return QStringLiteral("0123456789abcdefABCDEF").contains(c);
}

// What the reading rule must give, worked out on its own: one to four hex
// digits, read as 16 bits.
std::optional<FieldValue> expectedValue(const QString &text)
{
    if (text.isEmpty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), isHexDigit))
        return std::nullopt;
    return static_cast<FieldValue>(text.toUInt(nullptr, 16));
}

void checkReading(const QString &text)
{
    const auto value = readFieldValue(text);
    FUZZ_CHECK(value == expectedValue(text), text);
    if (!value)
        return;
    // Writing then reading gives the value back, in the written form.
    const QString written = writeFieldValue(*value);
    FUZZ_CHECK(readFieldValue(written) == value, text);
    FUZZ_CHECK(written == written.toUpper(), text);
    FUZZ_CHECK(written == QStringLiteral("0") || !written.startsWith(QLatin1Char('0')), text);
    FUZZ_CHECK(*value >= 0 || written.size() == 4, text);
    for (int field = 0; field < kFrameLength; ++field) {
        const QString cut = cutToFieldLimit(field, text);
        FUZZ_CHECK(cut == text.left(fieldLimit(field)), text);
    }
}

bool isByte(const QString &text)
{
    const auto value = expectedValue(text);
    return value && *value >= 0 && *value <= 0xFF;
}

void checkFrameOf(const std::array<QString, kHeadLength> &texts, const QString &input)
{
    const auto result = checkFrame(texts);
    int firstBad = 0;
    while (firstBad < kHeadLength && isByte(texts[firstBad]))
        ++firstBad;

    if (const auto *frame = std::get_if<FrameBytes>(&result)) {
        FUZZ_CHECK(firstBad == kHeadLength, input);
        int sum = 0;
        for (int i = 0; i < kHeadLength; ++i) {
            FUZZ_CHECK((*frame)[i] == *expectedValue(texts[i]), input);
            sum += (*frame)[i];
        }
        FUZZ_CHECK((*frame)[ChecksumField] == sum % 255, input);
        return;
    }

    // A refusal names the first field that is no byte, and why.
    const auto &problem = std::get<FrameProblem>(result);
    FUZZ_CHECK(problem.field == firstBad, input);
    FUZZ_CHECK(problem.text == texts[firstBad], input);
    const bool hasValue = expectedValue(texts[firstBad]).has_value();
    FUZZ_CHECK((problem.kind == FrameProblem::Kind::NotAByte) == hasValue, input);
    const QString message = problem.message();
    FUZZ_CHECK(
        message.contains(
            QStringLiteral("Field %1 holds \"%2\"").arg(fieldCaption(firstBad), texts[firstBad])),
        input);
    FUZZ_CHECK(message.endsWith(QStringLiteral("Nothing was sent.")), input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = input.split(QLatin1Char('\n'));
    std::array<QString, kHeadLength> texts;
    for (int i = 0; i < kHeadLength && i < lines.size(); ++i) {
        texts[i] = lines[i];
        checkReading(texts[i]);
    }
    checkFrameOf(texts, input);
    return 0;
}
