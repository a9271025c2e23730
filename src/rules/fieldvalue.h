// SPDX-License-Identifier: MIT
#pragma once

#include "framefields.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The seven-byte command frame as the byte fields hold it: each field is hex
// text that denotes a 16-bit signed field value.
namespace zelo {

using FieldValue = std::int16_t;

// One to four hex digits, either case, leading zeros allowed; 8000..FFFF are
// the negative values. Anything else has no field value.
std::optional<FieldValue> readFieldValue(QStringView text);

// Upper-case hex without leading zeros; negative values as four digits.
QString writeFieldValue(FieldValue value);

// The leftmost characters of text that fit into field `index`.
QString cutToFieldLimit(int index, const QString &text);

// One step of a field value in 16-bit signed arithmetic; nothing where the
// step would pass 7FFF or 8000.
constexpr std::optional<FieldValue> stepFieldValue(FieldValue value, int direction)
{
    const int stepped = int(value) + direction;
    if (stepped > INT16_MAX || stepped < INT16_MIN)
        return std::nullopt;
    return FieldValue(stepped);
}

} // namespace zelo
