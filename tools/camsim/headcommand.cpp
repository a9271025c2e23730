// SPDX-License-Identifier: MIT
#include "headcommand.h"

namespace zelo::camsim {

HeadCommand decodeCommand(std::uint8_t command1, std::uint8_t command2)
{
    if (command1 == 0x01)
        return command2 == 0x00 ? HeadCommand::FocusNear : HeadCommand::Unknown;
    if (command1 != 0x00)
        return HeadCommand::Unknown;
    switch (command2) {
    case 0x00:
        return HeadCommand::Stop;
    case 0x08:
        return HeadCommand::Up;
    case 0x10:
        return HeadCommand::Down;
    case 0x04:
        return HeadCommand::Left;
    case 0x02:
        return HeadCommand::Right;
    case 0x0C:
        return HeadCommand::UpLeft;
    case 0x0A:
        return HeadCommand::UpRight;
    case 0x14:
        return HeadCommand::DownLeft;
    case 0x12:
        return HeadCommand::DownRight;
    case 0x20:
        return HeadCommand::ZoomIn;
    case 0x40:
        return HeadCommand::ZoomOut;
    case 0x80:
        return HeadCommand::FocusFar;
    case 0x03:
        return HeadCommand::SetPreset;
    case 0x05:
        return HeadCommand::ClearPreset;
    case 0x07:
        return HeadCommand::CallPreset;
    case 0x51:
        return HeadCommand::QueryPan;
    case 0x53:
        return HeadCommand::QueryTilt;
    case 0x55:
        return HeadCommand::QueryZoom;
    default:
        return HeadCommand::Unknown;
    }
}

const char *commandName(HeadCommand command)
{
    switch (command) {
    case HeadCommand::Stop:
        return "stop";
    case HeadCommand::Up:
        return "up";
    case HeadCommand::Down:
        return "down";
    case HeadCommand::Left:
        return "left";
    case HeadCommand::Right:
        return "right";
    case HeadCommand::UpLeft:
        return "upLeft";
    case HeadCommand::UpRight:
        return "upRight";
    case HeadCommand::DownLeft:
        return "downLeft";
    case HeadCommand::DownRight:
        return "downRight";
    case HeadCommand::ZoomIn:
        return "zoomIn";
    case HeadCommand::ZoomOut:
        return "zoomOut";
    case HeadCommand::FocusFar:
        return "focusFar";
    case HeadCommand::FocusNear:
        return "focusNear";
    case HeadCommand::SetPreset:
        return "setPreset";
    case HeadCommand::ClearPreset:
        return "clearPreset";
    case HeadCommand::CallPreset:
        return "callPreset";
    case HeadCommand::QueryPan:
        return "queryPan";
    case HeadCommand::QueryTilt:
        return "queryTilt";
    case HeadCommand::QueryZoom:
        return "queryZoom";
    case HeadCommand::Unknown:
        break;
    }
    return "unknown";
}

int panDirectionOf(HeadCommand command)
{
    switch (command) {
    case HeadCommand::Left:
    case HeadCommand::UpLeft:
    case HeadCommand::DownLeft:
        return -1;
    case HeadCommand::Right:
    case HeadCommand::UpRight:
    case HeadCommand::DownRight:
        return 1;
    default:
        return 0;
    }
}

int tiltDirectionOf(HeadCommand command)
{
    switch (command) {
    case HeadCommand::Down:
    case HeadCommand::DownLeft:
    case HeadCommand::DownRight:
        return -1;
    case HeadCommand::Up:
    case HeadCommand::UpLeft:
    case HeadCommand::UpRight:
        return 1;
    default:
        return 0;
    }
}

bool isDirection(HeadCommand command)
{
    return panDirectionOf(command) != 0 || tiltDirectionOf(command) != 0;
}

bool isPresetCommand(HeadCommand command)
{
    return command == HeadCommand::SetPreset || command == HeadCommand::ClearPreset ||
           command == HeadCommand::CallPreset;
}

} // namespace zelo::camsim
