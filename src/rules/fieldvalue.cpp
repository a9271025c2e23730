// SPDX-License-Identifier: MIT
#include "fieldvalue.h"

namespace zelo {

namespace {

// Maps one UTF-16 unit to its value, 0 to 15 for 0-9, a-f and A-F; -1 for anything else, which
// readFieldValue takes as no value.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::optional<FieldValue> readFieldValue(QStringView text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    std::uint16_t bits = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c.unicode());
        if (digit < 0)
            return std::nullopt;
        // At most four digits fit the 16 bits exactly, so nothing is lost here; "FFFF" builds
        // 65535, which the cast below turns into -1.
        bits = static_cast<std::uint16_t>(bits * 16 + digit);
    }
    return static_cast<FieldValue>(bits);
}

QString writeFieldValue(FieldValue value)
{
    return QString::number(static_cast<std::uint16_t>(value), 16).toUpper();
}

QString cutToFieldLimit(int index, const QString &text)
{
    return text.left(fieldLimit(index));
}

} // namespace zelo
