// SPDX-License-Identifier: MIT
#pragma once

#include "fieldvalue.h"

#include <array>
#include <cstdint>
#include <variant>

namespace zelo {

using FrameBytes = std::array<std::uint8_t, kFrameLength>;
// Fields 0..5, the part of a frame that the checksum covers.
using FrameHead = std::array<std::uint8_t, kHeadLength>;

// Byte 0 of every frame that the camera head takes.
inline constexpr std::uint8_t kSyncByte = 0xFF;

// Remainder of the sum of fields 0..5 by 255, as the camera head checks it.
std::uint8_t frameChecksum(const FrameHead &head);

// The whole frame: fields 0..5 and their checksum in byte 6.
FrameBytes sealFrame(const FrameHead &head);

// "Field C2 holds "x8", which is no hex value ...": the first line of every
// report on a field whose text has no value.
QString noValueReport(int field, const QString &text);

// Why the texts of fields 0..5 do not make a frame.
struct FrameProblem {
    enum class Kind { NoValue, NotAByte };
    Kind kind;
    int field;
    QString text;

    QString message() const;
};

// A frame is all or nothing: every field 0..5 must read as a value from 0 to
// FF before any byte may go out. The checksum is computed into byte 6.
std::variant<FrameBytes, FrameProblem> checkFrame(const std::array<QString, kHeadLength> &texts);

} // namespace zelo
