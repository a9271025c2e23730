// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The commands the head understands, told apart by command bytes 1 and 2.
namespace zelo::camsim {

enum class HeadCommand {
    Stop,
    Up,
    Down,
    Left,
    Right,
    UpLeft,
    UpRight,
    DownLeft,
    DownRight,
    ZoomIn,
    ZoomOut,
    FocusFar,
    FocusNear,
    SetPreset,
    ClearPreset,
    CallPreset,
    QueryPan,
    QueryTilt,
    QueryZoom,
    Unknown,
};

// Command byte 2 of the answers to the three queries.
inline constexpr std::uint8_t kPanAnswer = 0x59;
inline constexpr std::uint8_t kTiltAnswer = 0x5B;
inline constexpr std::uint8_t kZoomAnswer = 0x5D;

// Only exact pairs count; combined direction and lens bits are not taken apart.
HeadCommand decodeCommand(std::uint8_t command1, std::uint8_t command2);

// A short camelCase name: "up", "zoomIn", "callPreset", "unknown".
const char *commandName(HeadCommand command);

// -1, 0 or +1: the pan direction (+1 to the right, growing angle) and the
// tilt direction (+1 up) of a direction command; 0 for anything else.
int panDirectionOf(HeadCommand command);
int tiltDirectionOf(HeadCommand command);

bool isDirection(HeadCommand command);
bool isPresetCommand(HeadCommand command);

} // namespace zelo::camsim
