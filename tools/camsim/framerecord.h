// SPDX-License-Identifier: MIT
#pragma once

#include "headcommand.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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

// "accepted", "checksum error", "other address", "unknown command", "garbage".
QString verdictText(Verdict verdict);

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
