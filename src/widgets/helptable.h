// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QRgb>

#include <array>

// The command table shown by the help window, kept as data and painted into
// one fixed-size picture.
namespace zelo::HelpTable {

inline constexpr int kImageWidth = 762;
inline constexpr int kImageHeight = 893;

inline constexpr int kColumnCount = 8;
inline constexpr int kRowCount = 22; // header row plus 21 body rows

// Positions of the 1 px grid lines; cell n lies between line n and line n + 1.
inline constexpr std::array<int, kColumnCount + 1> kColumnLines{8,   208, 272, 352, 415,
                                                                479, 581, 684, 748};
inline constexpr std::array<int, kRowCount + 1> kRowLines{9,   45,  82,  118, 155, 191, 228, 264,
                                                          300, 337, 373, 410, 446, 483, 519, 556,
                                                          592, 629, 689, 725, 786, 822, 883};

inline constexpr QRgb kGridColour = 0xFF556B2F;
inline constexpr QRgb kHeaderColour = 0xFF7FBA00;
inline constexpr QRgb kBodyColour = 0xFFFFFFFF;
inline constexpr QRgb kTextColour = 0xFF000000;

// Row 0 is the header. "\n" marks where a two-line cell breaks.
using Row = std::array<const char *, kColumnCount>;
// clang-format off
inline constexpr std::array<Row, kRowCount> kCells{{
    {"Function", "Byte1", "Byte2", "Byte3", "Byte4", "Byte5", "Byte6", "Byte7"},
    {"Up", "0xFF", "Address", "0x00", "0x08", "Pan Speed", "Tilt Speed", "SUM"},
    {"Down", "0xFF", "Address", "0x00", "0x10", "Pan Speed", "Tilt Speed", "SUM"},
    {"Left", "0xFF", "Address", "0x00", "0x04", "Pan Speed", "Tilt Speed", "SUM"},
    {"Right", "0xFF", "Address", "0x00", "0x02", "Pan Speed", "Tilt Speed", "SUM"},
    {"Upleft", "0xFF", "Address", "0x00", "0x0C", "Pan Speed", "Tilt Speed", "SUM"},
    {"Upright", "0xFF", "Address", "0x00", "0x0A", "Pan Speed", "Tilt Speed", "SUM"},
    {"DownLeft", "0xFF", "Address", "0x00", "0x14", "Pan Speed", "Tilt Speed", "SUM"},
    {"DownRight", "0xFF", "Address", "0x00", "0x12", "Pan Speed", "Tilt Speed", "SUM"},
    {"Zoom In", "0xFF", "Address", "0x00", "0x20", "0x00", "0x00", "SUM"},
    {"Zoom Out", "0xFF", "Address", "0x00", "0x40", "0x00", "0x00", "SUM"},
    {"Focus Far", "0xFF", "Address", "0x00", "0x80", "0x00", "0x00", "SUM"},
    {"Focus Near", "0xFF", "Address", "0x01", "0x00", "0x00", "0x00", "SUM"},
    {"Set Preset", "0xFF", "Address", "0x00", "0x03", "0x00", "Preset ID", "SUM"},
    {"Clear Preset", "0xFF", "Address", "0x00", "0x05", "0x00", "Preset ID", "SUM"},
    {"Call Preset", "0xFF", "Address", "0x00", "0x07", "0x00", "Preset ID", "SUM"},
    {"Query Pan Position", "0xFF", "Address", "0x00", "0x51", "0x00", "0x00", "SUM"},
    {"Query Pan Position\nResponse", "0xFF", "Address", "0x00", "0x59",
     "Value\nHigh Byte", "Value Low\nByte", "SUM"},
    {"Query Tilt Position", "0xFF", "Address", "0x00", "0x53", "0x00", "0x00", "SUM"},
    {"Query Tilt Position\nResponse", "0xFF", "Address", "0x00", "0x5B",
     "Value\nHigh Byte", "Value Low\nByte", "SUM"},
    {"Query Zoom Position", "0xFF", "Address", "0x00", "0x55", "0x00", "0x00", "SUM"},
    {"Query Zoom Position\nResponse", "0xFF", "Address", "0x00", "0x5D",
     "Value\nHigh Byte", "Value Low\nByte", "SUM"},
}};
// clang-format on

// The whole table at 1:1 pixels on a white ground, kImageWidth x kImageHeight,
// 24-bit colour, device pixel ratio 1.
QImage paint();

} // namespace zelo::HelpTable
