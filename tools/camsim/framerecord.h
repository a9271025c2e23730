// SPDX-License-Identifier: MIT
#pragma once

#include "headcommand.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

// What became of a piece of the byte stream, as the window and the JSON
// lines report it.
namespace zelo::camsim {

enum class Verdict {
    Accepted,       // for this head and understood (a preset note may qualify it)
    ChecksumError,  // seven bytes after a sync whose sum does not match
    OtherAddress,   // a sound frame for some other head
    UnknownCommand, // a sound frame for this head with command bytes it does not know
    Garbage,        // bytes outside any frame, skipped while looking for a sync
};

// Upper-case hex pairs split by blanks: "FF 01 00 08 00 14 1D".
QString hexBytes(QByteArrayView bytes);

struct FrameCounters {
    qint64 accepted = 0;
    qint64 checksumErrors = 0;
    qint64 otherAddress = 0;
    qint64 unknownCommands = 0;
    qint64 garbageBytes = 0;
    qint64 responses = 0;        // answers written whole
    qint64 droppedResponses = 0; // answers nobody could take
};

// Every verdict once, with the counter it adds to: a new verdict is a new row.
struct VerdictRow {
    Verdict verdict;
    const char *text;               // in the window and the JSON lines
    std::uint32_t rgb;              // the window's colour for it, 0xRRGGBB
    qint64 FrameCounters::*counter; // one a piece, or one a byte for garbage
    const char *counterKey;         // in the JSON lines' "counters"
    const char *counterLabel;       // in the window's counters
};

inline constexpr VerdictRow kVerdicts[] = {
    {Verdict::Accepted, "accepted", 0x1E7B3A, &FrameCounters::accepted, "accepted", "Accepted"},
    {Verdict::ChecksumError, "checksum error", 0xC02828, &FrameCounters::checksumErrors,
     "checksumErrors", "Checksum errors"},
    {Verdict::OtherAddress, "other address", 0x6B727A, &FrameCounters::otherAddress, "otherAddress",
     "Other address"},
    {Verdict::UnknownCommand, "unknown command", 0xC26A00, &FrameCounters::unknownCommands,
     "unknownCommands", "Unknown commands"},
    {Verdict::Garbage, "garbage", 0x8E44AD, &FrameCounters::garbageBytes, "garbageBytes",
     "Garbage bytes"},
};

const VerdictRow &verdictRow(Verdict verdict);

// "accepted", "checksum error", "other address", "unknown command", "garbage".
QString verdictText(Verdict verdict);

struct FrameRecord {
    qint64 timeMs = 0; // since the program started
    QByteArray bytes;
    Verdict verdict = Verdict::Garbage;
    std::optional<HeadCommand> command; // set for frames whose sum matched
    QString note;                       // what the head made of it, in words
    QByteArray response;                // the answer to a query, if one was due
    bool responseDropped = false;
};

} // namespace zelo::camsim
