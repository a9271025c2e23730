// SPDX-License-Identifier: MIT
#include "headcommand.h"

#include <algorithm>
#include <iterator>

namespace zelo::camsim {

namespace {

// Pairs a command with its exact command bytes, its name and the signs of its pan and tilt motion.
struct CommandRow {
    HeadCommand command;
    std::uint8_t command1;
    std::uint8_t command2;
    const char *name;
    int pan;  // -1 left, +1 right
    int tilt; // -1 down, +1 up
};

// Every command the head knows, once: a new command is a new row.
constexpr CommandRow kCommands[] = {
    {HeadCommand::Stop, 0x00, 0x00, "stop", 0, 0},
    {HeadCommand::Up, 0x00, 0x08, "up", 0, 1},
    {HeadCommand::Down, 0x00, 0x10, "down", 0, -1},
    {HeadCommand::Left, 0x00, 0x04, "left", -1, 0},
    {HeadCommand::Right, 0x00, 0x02, "right", 1, 0},
    {HeadCommand::UpLeft, 0x00, 0x0C, "upLeft", -1, 1},
    {HeadCommand::UpRight, 0x00, 0x0A, "upRight", 1, 1},
    {HeadCommand::DownLeft, 0x00, 0x14, "downLeft", -1, -1},
    {HeadCommand::DownRight, 0x00, 0x12, "downRight", 1, -1},
    {HeadCommand::ZoomIn, 0x00, 0x20, "zoomIn", 0, 0},
    {HeadCommand::ZoomOut, 0x00, 0x40, "zoomOut", 0, 0},
    {HeadCommand::FocusFar, 0x00, 0x80, "focusFar", 0, 0},
    {HeadCommand::FocusNear, 0x01, 0x00, "focusNear", 0, 0},
    {HeadCommand::SetPreset, 0x00, 0x03, "setPreset", 0, 0},
    {HeadCommand::ClearPreset, 0x00, 0x05, "clearPreset", 0, 0},
    {HeadCommand::CallPreset, 0x00, 0x07, "callPreset", 0, 0},
    {HeadCommand::QueryPan, 0x00, 0x51, "queryPan", 0, 0},
    {HeadCommand::QueryTilt, 0x00, 0x53, "queryTilt", 0, 0},
    {HeadCommand::QueryZoom, 0x00, 0x55, "queryZoom", 0, 0},
};

// A linear search by enum value. Unknown has no row, so it yields nullptr, and the callers below
// fall back to "unknown" or 0.
const CommandRow *rowOf(HeadCommand command)
{
    const auto *row = std::ranges::find(kCommands, command, &CommandRow::command);
    return row == std::end(kCommands) ? nullptr : row;
}

} // namespace

HeadCommand decodeCommand(std::uint8_t command1, std::uint8_t command2)
{
    // Both bytes must match a row exactly. For example, 0x00,0x0C finds UpLeft, but 0x00,0x28 (the
    // up and zoom-in bits together) finds no row and gives Unknown.
    const auto *row = std::ranges::find_if(kCommands, [&](const CommandRow &r) {
        return r.command1 == command1 && r.command2 == command2;
    });
    return row == std::end(kCommands) ? HeadCommand::Unknown : row->command;
}

const char *commandName(HeadCommand command)
{
    const CommandRow *row = rowOf(command);
    return row ? row->name : "unknown";
}

int panDirectionOf(HeadCommand command)
{
    const CommandRow *row = rowOf(command);
    return row ? row->pan : 0;
}

int tiltDirectionOf(HeadCommand command)
{
    const CommandRow *row = rowOf(command);
    return row ? row->tilt : 0;
}

// Derived from the table: true only for the eight rows with a nonzero pan or tilt. Stop has both
// at 0, so it is not a direction.
bool isDirection(HeadCommand command)
{
    return panDirectionOf(command) != 0 || tiltDirectionOf(command) != 0;
}

// Tested by enum value, not through the table, so a new preset command must be added here as well.
bool isPresetCommand(HeadCommand command)
{
    return command == HeadCommand::SetPreset || command == HeadCommand::ClearPreset ||
           command == HeadCommand::CallPreset;
}

} // namespace zelo::camsim
