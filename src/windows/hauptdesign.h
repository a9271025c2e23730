// SPDX-License-Identifier: MIT
#pragma once

#include "pictures.h"
#include "presettable.h"

#include <QRgb>

#include <array>
#include <optional>

// The main window's design values: places and sizes in twips, texts, colours
// and keyboard order, one table per frame of the window. The window is built
// from these tables. Accessible names and descriptions are for screen readers
// and are never shown.
namespace zelo::design {

inline constexpr int kClientWidth = 8100;
inline constexpr int kClientHeight = 8928;
inline constexpr int kTimerStartMs = 100;

struct Place {
    int left, top, width, height;
};

// What a screen reader says for a control.
struct Spoken {
    const char *name;
    const char *description;
};

// The frames on the client area.
struct FrameSpec {
    const char *name;
    Place place;
    int tab;
    const char *caption;
    Spoken spoken;
};

inline constexpr FrameSpec kFrameZELO{"Frame_ZELO",
                                      {3540, 60, 4152, 3852},
                                      0,
                                      "",
                                      {"Direction pad", "Number of the last button pressed"}};
inline constexpr FrameSpec kFrame4{
    "Frame4", {3600, 4080, 4092, 1152}, 32, "Speed", {"Speed", nullptr}};
inline constexpr FrameSpec kFrame2{
    "Frame2", {3540, 5280, 4152, 1272}, 6, "", {"Lens and preset buttons", nullptr}};
inline constexpr FrameSpec kFrame1{
    "Frame1", {3540, 6540, 4152, 2352}, 15, "", {"Byte editor", nullptr}};

// The log box, directly on the client area.
inline constexpr Place kLogBox{240, 540, 3072, 7392};
inline constexpr int kLogBoxTab = 37;
inline constexpr Spoken kLogBoxSpoken{"Log", "Every frame sent, one line each"};

// The array Command1_ZELO, in two frames: the direction pad (graphical
// buttons with a picture) and the lens and preset buttons.
struct CommandButtonSpec {
    int index;
    Place place;
    int tab;
    const char *caption;
    Spoken spoken;
};

struct PadButtonSpec {
    CommandButtonSpec button;
    Picture picture;
};

// Frame_ZELO: the direction pad.
inline constexpr std::array<PadButtonSpec, 5> kDirectionPad{{
    {{3, {1560, 480, 1000, 1000}, 2, "UP", {"UP", "Tilt up"}}, Picture::UpArrow},
    {{1, {480, 1560, 1000, 1000}, 4, "left", {"left", "Pan left"}}, Picture::LeftArrow},
    {{0, {1560, 1560, 1000, 1000}, 5, "", {"STOP", "Stop pan and tilt"}}, Picture::StopSign},
    {{2, {2640, 1560, 1000, 1000}, 3, "reight", {"reight", "Pan right"}}, Picture::RightArrow},
    {{4, {1560, 2640, 1000, 1000}, 1, "DOWN", {"DOWN", "Tilt down"}}, Picture::DownArrow},
}};

// Frame4, "Speed": a label and a scroll bar for pan (H) and tilt (V).
struct SpeedRowSpec {
    const char *labelName;
    Place label;
    int labelTab;
    const char *caption;
    const char *scrollBarName;
    Place scrollBar;
    int scrollBarTab;
    Spoken spoken;
};

inline constexpr SpeedRowSpec kSpeedH{
    "Label1",          {60, 240, 132, 192},   52, "H",
    "HScroll_SPEED_H", {300, 240, 3672, 192}, 33, {"Pan speed H", "Speed of left and right moves"}};
inline constexpr SpeedRowSpec kSpeedV{
    "Label3",          {60, 780, 132, 192},   53, "V",
    "HScroll_SPEED_V", {300, 780, 3672, 192}, 34, {"Tilt speed V", "Speed of up and down moves"}};
inline constexpr int kSpeedMinimum = 0;
inline constexpr int kSpeedMaximum = 100;
inline constexpr int kSpeedStart = 20;

// Frame2: the lens and preset buttons.
inline constexpr std::array<CommandButtonSpec, 10> kLensAndPresetButtons{{
    {5, {240, 240, 600, 400}, 14, "Z+", {"Z+", "Zoom in"}},
    {6, {240, 720, 600, 400}, 13, "Z-", {"Z-", "Zoom out"}},
    {7, {960, 240, 600, 400}, 12, "F+", {"F+", "Focus far"}},
    {8, {960, 720, 600, 400}, 11, "F-", {"F-", "Focus near"}},
    {9, {1680, 240, 600, 400}, 10, "Set P", {"Set P", "Set preset 0"}},
    {10, {1680, 720, 600, 400}, 9, "Call P", {"Call P", "Call preset 0"}},
    {11, {2400, 240, 600, 400}, 8, "", {"Button 11, no command", nullptr}},
    {12, {2400, 720, 600, 400}, 7, "", {"Button 12, no command", nullptr}},
    {13, {3120, 240, 600, 400}, 35, "", {"Button 13, no command", nullptr}},
    {14, {3120, 720, 600, 400}, 36, "", {"Button 14, no command", nullptr}},
}};

static_assert(kDirectionPad.size() + kLensAndPresetButtons.size() == kCommandButtonCount);

// Frame1, the byte editor: seven columns 420 apart.
inline constexpr int byteColumnLeft(int column)
{
    return 480 + 420 * column;
}

inline constexpr Place kPlusButton{0, 600, 312, 192};
inline constexpr Place kByteField{0, 840, 324, 240};
inline constexpr Place kMinusButton{0, 1140, 312, 200};
inline constexpr int kPlusTabBase = 38;
inline constexpr int kMinusTabBase = 45;
inline constexpr int kByteFieldTabTop = 24; // field i has tab 24 - i

struct ColumnLabelSpec {
    int member;
    int left;
    int tab;
};

inline constexpr Place kColumnLabel{0, 240, 312, 192};
// Label2 has no member 6; member 7 stands over the seventh column. A
// column's label is its field's caption (kFrameFields), which also names the
// field and its buttons for a screen reader.
inline constexpr std::array<ColumnLabelSpec, kFrameLength> kColumnLabels{{
    {0, 420, 31},
    {1, 900, 30},
    {2, 1320, 29},
    {3, 1740, 28},
    {4, 2160, 27},
    {5, 2580, 26},
    {7, 3000, 25},
}};

// The field's limit is the frame's own (fieldLimit).
struct ByteFieldSpec {
    const char *startText;
    QRgb background;
    const char *toolTip;
};

inline constexpr QRgb kLightGrey = 0xFFE0E0E0;
inline constexpr QRgb kWhite = 0xFFFFFFFF;

inline constexpr std::array<ByteFieldSpec, kFrameLength> kByteFields{{
    {"FF", kLightGrey, "Byte 1 (STX) - Start of Text, fixed to A0"},
    {"00", kLightGrey,
     "Byte 2 (Camera Address) - logical address of the camera being controlled (Address 1 is 00)"},
    {"00", kLightGrey, "Byte 3 - Command 1"},
    {"00", kWhite, "Byte 3 - Command 4"},
    {"00", kWhite, "Byte 5 - Data 1"},
    {"00", kWhite, "Byte 6 - Data 2"},
    {"00", kLightGrey, "Byte 7 (ETX) - End of Text, fixed to AF"},
}};

inline constexpr Place kTransmitButton{360, 1740, 3132, 420};
inline constexpr int kTransmitTab = 17;
inline constexpr const char *kTransmitFontFamily = "MS Sans Serif";
inline constexpr double kTransmitFontPoints = 7.8;
inline constexpr Spoken kTransmitSpoken{"TX", "Send the frame in the byte fields"};

inline constexpr Place kHelpButton{3720, 300, 252, 252};
inline constexpr int kHelpButtonTab = 16;
inline constexpr Spoken kHelpButtonSpoken{"? Command table",
                                          "Opens the command table beside this window"};

} // namespace zelo::design
