// SPDX-License-Identifier: MIT
#pragma once

#include "pictures.h"

#include <QRgb>

#include <array>
#include <optional>

// The main window's design values: places and sizes in twips, texts, colours
// and keyboard order. The window is built from these tables.
namespace zelo::design {

// Every Place below is relative to the container it names: for example, the right arrow ends at
// 2640 + 1000 = 3640, inside FrameZELO's width of 4152, and Frame1 ends at 3540 + 4152 = 7692,
// inside this width.
inline constexpr int kClientWidth = 8100;
inline constexpr int kClientHeight = 8928;
inline constexpr int kTimerStartMs = 100;

// The parent a control is placed in; kFrames gives a Place to each value but Client.
enum class Container { Client, FrameZELO, Frame4, Frame2, Frame1 };

struct Place {
    int left, top, width, height;
};

struct FrameSpec {
    Container id;
    Place place;
    // Keyboard order: across every table in this file the tab numbers run from 0 to 53, each used
    // exactly once.
    int tab;
    const char *caption;
};

// The frames stack down the right side, each below the last: for example, Frame4's top of 4080
// lies past FrameZELO's 60 + 3852 = 3912.
inline constexpr std::array<FrameSpec, 4> kFrames{{
    {Container::FrameZELO, {3540, 60, 4152, 3852}, 0, ""},
    {Container::Frame4, {3600, 4080, 4092, 1152}, 32, "Speed"},
    {Container::Frame2, {3540, 5280, 4152, 1272}, 6, ""},
    {Container::Frame1, {3540, 6540, 4152, 2352}, 15, ""},
}};

// The log box fills the left column: 240 + 3072 = 3312 ends before the frames begin at 3540.
inline constexpr Place kLogBox{240, 540, 3072, 7392};
inline constexpr int kLogBoxTab = 37;

// The array Command1_ZELO: the direction pad (graphical buttons with a
// picture) and the command buttons, by index.
struct CommandButtonSpec {
    Container container;
    Place place;
    int tab;
    const char *caption;
    // Only the five FrameZELO entries carry a picture; the Frame2 entries are plain text buttons.
    std::optional<Picture> picture;
};

// Position in this array is the button's index in Command1_ZELO. The pad is a cross of 1000-square
// buttons around the stop sign at 1560, with neighbours at 1560 - 1080 = 480 and 1560 + 1080 =
// 2640. The Frame2 buttons form two rows, at 240 and 720, of columns 720 apart.
inline constexpr std::array<CommandButtonSpec, 15> kCommandButtons{{
    {Container::FrameZELO, {1560, 1560, 1000, 1000}, 5, "", Picture::StopSign},
    {Container::FrameZELO, {480, 1560, 1000, 1000}, 4, "left", Picture::LeftArrow},
    {Container::FrameZELO, {2640, 1560, 1000, 1000}, 3, "reight", Picture::RightArrow},
    {Container::FrameZELO, {1560, 480, 1000, 1000}, 2, "UP", Picture::UpArrow},
    {Container::FrameZELO, {1560, 2640, 1000, 1000}, 1, "DOWN", Picture::DownArrow},
    {Container::Frame2, {240, 240, 600, 400}, 14, "Z+", std::nullopt},
    {Container::Frame2, {240, 720, 600, 400}, 13, "Z-", std::nullopt},
    {Container::Frame2, {960, 240, 600, 400}, 12, "F+", std::nullopt},
    {Container::Frame2, {960, 720, 600, 400}, 11, "F-", std::nullopt},
    {Container::Frame2, {1680, 240, 600, 400}, 10, "Set P", std::nullopt},
    {Container::Frame2, {1680, 720, 600, 400}, 9, "Call P", std::nullopt},
    {Container::Frame2, {2400, 240, 600, 400}, 8, "", std::nullopt},
    {Container::Frame2, {2400, 720, 600, 400}, 7, "", std::nullopt},
    {Container::Frame2, {3120, 240, 600, 400}, 35, "", std::nullopt},
    {Container::Frame2, {3120, 720, 600, 400}, 36, "", std::nullopt},
}};

// Frame4, "Speed": a label and a scroll bar for pan (H) and tilt (V).
struct SpeedRowSpec {
    Place label;
    int labelTab;
    const char *caption;
    Place scrollBar;
    int scrollBarTab;
};

// The two rows differ only in their tops, 240 and 780, and in their tab numbers.
inline constexpr SpeedRowSpec kSpeedH{{60, 240, 132, 192}, 52, "H", {300, 240, 3672, 192}, 33};
inline constexpr SpeedRowSpec kSpeedV{{60, 780, 132, 192}, 53, "V", {300, 780, 3672, 192}, 34};
inline constexpr int kSpeedMinimum = 0;
inline constexpr int kSpeedMaximum = 100;
// The start value must lie between kSpeedMinimum and kSpeedMaximum.
inline constexpr int kSpeedStart = 20;

// Frame1, the byte editor: seven columns 420 apart.
inline constexpr int byteColumnLeft(int column)
{
    // Column 6 starts at 480 + 2520 = 3000, the same left as the PS label; the column labels share
    // these lefts from column 1 on.
    return 480 + 420 * column;
}

// Within a column, the plus button stands above the field and the minus button below it: 600 + 192
// ends before 840, and 840 + 240 ends before 1140.
inline constexpr Place kPlusButton{0, 600, 312, 192};
inline constexpr Place kByteField{0, 840, 324, 240};
inline constexpr Place kMinusButton{0, 1140, 312, 200};
// Column i's plus button has tab 38 + i and its minus button 45 + i, so column 6 takes 44 and 51,
// just before the speed labels' 52.
inline constexpr int kPlusTabBase = 38;
inline constexpr int kMinusTabBase = 45;
inline constexpr int kByteFieldTabTop = 24; // field i has tab 24 - i

struct ColumnLabelSpec {
    int member;
    const char *caption;
    int left;
    int tab;
};

inline constexpr Place kColumnLabel{0, 240, 312, 192};
// Label2 has no member 6; member 7 stands over the seventh column.
inline constexpr std::array<ColumnLabelSpec, 7> kColumnLabels{{
    {0, "STX", 420, 31},
    {1, "Adr", 900, 30},
    {2, "C1", 1320, 29},
    {3, "C2", 1740, 28},
    {4, "D1", 2160, 27},
    {5, "D2", 2580, 26},
    {7, "PS", 3000, 25},
}};

struct ByteFieldSpec {
    const char *startText;
    QRgb background;
    int maxLength;
    const char *toolTip;
};

// QRgb keeps alpha in its top byte, so both colours are opaque.
inline constexpr QRgb kLightGrey = 0xFFE0E0E0;
inline constexpr QRgb kWhite = 0xFFFFFFFF;

// Entry i belongs to column i. Every field allows two characters except the sixth, which allows
// four.
inline constexpr std::array<ByteFieldSpec, 7> kByteFields{{
    {"FF", kLightGrey, 2, "Byte 1 (STX) - Start of Text, fixed to A0"},
    {"00", kLightGrey, 2,
     "Byte 2 (Camera Address) - logical address of the camera being controlled (Address 1 is 00)"},
    {"00", kLightGrey, 2, "Byte 3 - Command 1"},
    {"00", kWhite, 2, "Byte 3 - Command 4"},
    {"00", kWhite, 2, "Byte 5 - Data 1"},
    {"00", kWhite, 4, "Byte 6 - Data 2"},
    {"00", kLightGrey, 2, "Byte 7 (ETX) - End of Text, fixed to AF"},
}};

inline constexpr Place kTransmitButton{360, 1740, 3132, 420};
inline constexpr int kTransmitTab = 17;
inline constexpr const char *kTransmitFontFamily = "MS Sans Serif";
inline constexpr double kTransmitFontPoints = 7.8;

inline constexpr Place kHelpButton{3720, 300, 252, 252};
inline constexpr int kHelpButtonTab = 16;

} // namespace zelo::design
