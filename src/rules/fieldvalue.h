// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The seven-byte command frame as the byte fields hold it: each field is hex
// text that denotes a 16-bit signed field value.
namespace zelo {

using FieldValue = std::int16_t;

inline constexpr int kFrameLength = 7;
inline constexpr int kChecksumField = 6;
inline constexpr int kWideField = 5; // data 2, the one field that holds four digits

// Characters a byte field holds: two, four for data 2.
constexpr int fieldLimit(int index)
{
    return index == kWideField ? 4 : 2;
}

// One to four hex digits, either case, leading zeros allowed; 8000..FFFF are
// the negative values. Anything else has no field value.
std::optional<FieldValue> readFieldValue(QStringView text);

// Upper-case hex without leading zeros; negative values as four digits.
QString writeFieldValue(FieldValue value);

// The leftmost characters of text that fit into field `index`.
QString cutToFieldLimit(int index, const QString &text);

} // namespace zelo
