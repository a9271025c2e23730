// SPDX-License-Identifier: MIT
#pragma once

#include "fieldvalue.h"

#include <array>
#include <cstdint>
#include <optional>

// The one-click commands of the button array Command1_ZELO: for each index a
// whole frame, and for the moves the speed bar whose value goes into it.
namespace zelo {

enum class SpeedSource { None, Pan, Tilt };

// The field that receives the speed: pan into data 1, tilt into data 2.
constexpr FrameField speedField(SpeedSource source)
{
    return source == SpeedSource::Pan ? Data1Field : Data2Field;
}

struct PresetRow {
    std::array<std::uint8_t, kFrameLength> values;
    SpeedSource speed;
};

// The button array Command1_ZELO: a row for each of the first eleven; the
// rest carry no command.
inline constexpr int kCommandButtonCount = 15;

// Field 6 holds the row's own value until transmit replaces it with the
// checksum, which it does on an open port only.
inline constexpr std::array<PresetRow, 11> kPresetTable{{
    {{0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}, SpeedSource::Pan},  // 0 stop
    {{0xFF, 0x01, 0x00, 0x04, 0x64, 0x00, 0x00}, SpeedSource::Pan},  // 1 left
    {{0xFF, 0x01, 0x00, 0x02, 0x20, 0x00, 0x23}, SpeedSource::Pan},  // 2 right
    {{0xFF, 0x01, 0x00, 0x08, 0x00, 0x20, 0x29}, SpeedSource::Tilt}, // 3 up
    {{0xFF, 0x01, 0x00, 0x10, 0x00, 0x20, 0x31}, SpeedSource::Tilt}, // 4 down
    {{0xFF, 0x01, 0x00, 0x20, 0x00, 0x00, 0x21}, SpeedSource::None}, // 5 zoom in
    {{0xFF, 0x01, 0x00, 0x40, 0x00, 0x00, 0x41}, SpeedSource::None}, // 6 zoom out
    {{0xFF, 0x01, 0x00, 0x80, 0x00, 0x00, 0x81}, SpeedSource::None}, // 7 focus far
    {{0xFF, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02}, SpeedSource::None}, // 8 focus near
    {{0xFF, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00}, SpeedSource::None}, // 9 set preset 0
    {{0xFF, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00}, SpeedSource::None}, // 10 call preset 0
}};

// The row for a button index; the buttons 11 to 14 carry no command.
constexpr std::optional<PresetRow> presetRow(int index)
{
    if (index < 0 || index >= int(kPresetTable.size()))
        return std::nullopt;
    return kPresetTable[index];
}

} // namespace zelo
