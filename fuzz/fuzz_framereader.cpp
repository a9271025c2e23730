// SPDX-License-Identifier: MIT
// The virtual head's frame reader, fed in arbitrary chunks, with the command
// decoding and the head model behind it. The input is a run of chunks: a
// control byte (low five bits: chunk length, high three: how long the head
// runs after it), then that many bytes of line.
#include "fuzzcheck.h"

#include "framereader.h"
#include "headcommand.h"
#include "headmodel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace zelo;
using namespace zelo::camsim;

namespace {

using Piece = FrameReader::Piece;

// A char copy of the sync byte, so that QByteArray searches such as indexOf and contains can
// compare it with stream bytes directly.
constexpr char kSync = char(kSyncByte);
// The model answers only frames for this address; frames for any other address must come back as
// OtherAddress.
constexpr std::uint8_t kAddress = 1;
// Long enough to reach any preset from anywhere.
constexpr std::int64_t kPresetReachedMs = 2000;
// Indexed by the top three bits of each control byte, so all eight entries can be reached. For
// example, control 0xA5 gives a wait of kWaits[5], which is kPresetReachedMs, after a chunk of 5
// bytes.
constexpr std::array<std::int64_t, 8> kWaits = {0,     1,      40, 100, 999, kPresetReachedMs,
                                                60000, 3600000};

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// Copies the head part of the frame and compares its computed checksum with the byte stored at
// ChecksumField.
bool sumMatches(const QByteArray &bytes)
{
    FrameHead head{};
    std::memcpy(head.data(), bytes.constData(), head.size());
    return frameChecksum(head) == std::uint8_t(bytes.at(ChecksumField));
}

// The bytes of the stream a piece stands for: a bad frame gives back the
// bytes from the next sync inside it, which are read again.
QByteArray consumed(const Piece &piece)
{
    // Every piece other than a checksum error is taken from the stream whole.
    if (piece.kind != Piece::Kind::ChecksumError)
        return piece.bytes;
    // The search starts at index 1 so that the frame's own leading sync is not found. If a sync is
    // found at index 3, only the first three bytes count as taken, and the rest is read again.
    const qsizetype next = piece.bytes.indexOf(kSync, 1);
    return next < 0 ? piece.bytes : piece.bytes.left(next);
}

void checkPiece(const Piece &piece, const QByteArray &stream)
{
    // Garbage is never empty and never holds a sync, because a sync always begins a frame attempt.
    if (piece.kind == Piece::Kind::Garbage) {
        FUZZ_CHECK(!piece.bytes.isEmpty(), hex(stream));
        FUZZ_CHECK(!piece.bytes.contains(kSync), hex(stream));
        return;
    }
    FUZZ_CHECK(piece.bytes.size() == kFrameLength, hex(stream));
    FUZZ_CHECK(piece.bytes.at(SyncField) == kSync, hex(stream));
    // A full-length piece is a Frame exactly when its checksum matches, and a ChecksumError
    // otherwise.
    FUZZ_CHECK(sumMatches(piece.bytes) == (piece.kind == Piece::Kind::Frame), hex(stream));
}

// Runs of garbage may be cut differently when the bytes come in other portions.
std::vector<Piece> joinGarbage(const std::vector<Piece> &pieces)
{
    // Merges neighbouring garbage pieces, so that two feedings compare equal even when their
    // garbage was cut at different points.
    std::vector<Piece> joined;
    for (const Piece &piece : pieces) {
        if (piece.kind == Piece::Kind::Garbage && !joined.empty() &&
            joined.back().kind == Piece::Kind::Garbage)
            joined.back().bytes += piece.bytes;
        else
            joined.push_back(piece);
    }
    return joined;
}

bool samePieces(const std::vector<Piece> &a, const std::vector<Piece> &b)
{
    // The four-iterator form of std::equal also returns false when the two lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Piece &x, const Piece &y) {
        return x.kind == y.kind && x.bytes == y.bytes;
    });
}

void checkBounds(const HeadModel &head, const QString &input)
{
    FUZZ_CHECK(head.pan() >= 0 && head.pan() < HeadModel::kPanTurn, input);
    FUZZ_CHECK(std::abs(head.tilt()) <= HeadModel::kTiltLimit, input);
    FUZZ_CHECK(head.zoom() >= 0 && head.zoom() <= HeadModel::kLensSteps, input);
    FUZZ_CHECK(head.focus() >= 0 && head.focus() <= HeadModel::kLensSteps, input);
    for (int direction :
         {head.panDirection(), head.tiltDirection(), head.zoomDirection(), head.focusDirection()})
        FUZZ_CHECK(direction >= -1 && direction <= 1, input);
    FUZZ_CHECK(head.panRate() >= 0 && head.panRate() <= HeadModel::kSpeedCap, input);
    FUZZ_CHECK(head.tiltRate() >= 0 && head.tiltRate() <= HeadModel::kSpeedCap, input);
    // A preset being approached must still be stored.
    if (head.presetTarget())
        FUZZ_CHECK(head.preset(*head.presetTarget()).has_value(), input);
}

bool isAt(const HeadModel &head, const HeadModel::Preset &preset)
{
    // Focus is left out, so a preset counts as reached from its pan, tilt and zoom alone.
    return head.pan() == preset.pan && head.tilt() == preset.tilt && head.zoom() == preset.zoom;
}

void checkAnswer(const HeadModel &head, HeadCommand command, const FrameBytes &answer,
                 const QString &input)
{
    // A fresh reader is used, so the answer must stand alone as exactly one frame with a valid
    // checksum.
    const QByteArray bytes(reinterpret_cast<const char *>(answer.data()), answer.size());
    FrameReader reader;
    const auto pieces = reader.feed(bytes);
    FUZZ_CHECK(pieces.size() == 1 && pieces[0].kind == Piece::Kind::Frame, input);
    FUZZ_CHECK(answer[1] == head.address() && answer[2] == 0, input);
    // The value is read big-endian from bytes 4 and 5. For tilt it is read again as signed, so
    // bytes FF FE mean 65534 for pan but -2 for tilt.
    const auto value = std::uint16_t(answer[4] << 8 | answer[5]);
    switch (command) {
    case HeadCommand::QueryPan:
        FUZZ_CHECK(answer[3] == kPanAnswer && value == head.pan(), input);
        break;
    case HeadCommand::QueryTilt:
        FUZZ_CHECK(answer[3] == kTiltAnswer && std::int16_t(value) == head.tilt(), input);
        break;
    case HeadCommand::QueryZoom:
        FUZZ_CHECK(answer[3] == kZoomAnswer && value == head.zoom(), input);
        break;
    default:
        // The negated string literal is always false, so reaching this branch always fails.
        FUZZ_CHECK(!"an answer to no query", input);
    }
}

void apply(HeadModel &head, const QByteArray &bytes, const QString &input)
{
    FrameBytes frame{};
    std::memcpy(frame.data(), bytes.constData(), frame.size());
    // The command is decoded separately here, so the check can compare it against the command that
    // apply reports.
    const HeadCommand command = decodeCommand(frame[Command1Field], frame[Command2Field]);
    FUZZ_CHECK((command == HeadCommand::Unknown) == (qstrcmp(commandName(command), "unknown") == 0),
               input);
    // The preset id is read before apply, for the SetPreset and ClearPreset checks that follow.
    const int id = frame[Data2Field];

    const HeadModel::Outcome outcome = head.apply(frame);
    FUZZ_CHECK(outcome.command == command, input);
    const bool query = command == HeadCommand::QueryPan || command == HeadCommand::QueryTilt ||
                       command == HeadCommand::QueryZoom;
    // The address is tested before the command, so a frame for another address is OtherAddress
    // even when its command is unknown.
    if (frame[AddressField] != head.address()) {
        FUZZ_CHECK(outcome.verdict == Verdict::OtherAddress && !outcome.response, input);
        return;
    }
    if (command == HeadCommand::Unknown) {
        FUZZ_CHECK(outcome.verdict == Verdict::UnknownCommand && !outcome.response, input);
        return;
    }
    FUZZ_CHECK(outcome.verdict == Verdict::Accepted, input);
    FUZZ_CHECK(outcome.response.has_value() == query, input);
    if (outcome.response)
        checkAnswer(head, command, *outcome.response, input);
    if (command == HeadCommand::Stop)
        FUZZ_CHECK(!head.isMoving(), input);
    if (isDirection(command))
        FUZZ_CHECK(head.panDirection() == panDirectionOf(command) &&
                       head.tiltDirection() == tiltDirectionOf(command),
                   input);
    if (command == HeadCommand::SetPreset)
        FUZZ_CHECK(head.preset(id) && isAt(head, *head.preset(id)), input);
    if (command == HeadCommand::ClearPreset)
        FUZZ_CHECK(!head.preset(id), input);
}

// Time only moves the head the way it was told, and a called preset is
// reached in good time.
void wait(HeadModel &head, std::int64_t milliseconds, const QString &input)
{
    // A copy taken before time moves, so the moves made by advance can be checked against it.
    const HeadModel before = head;
    head.advance(milliseconds);
    // While a preset is being approached, the direction checks do not apply. The target only has
    // to be reached when the wait is at least kPresetReachedMs.
    if (before.presetTarget()) {
        if (milliseconds >= kPresetReachedMs) {
            FUZZ_CHECK(!head.presetTarget(), input);
            FUZZ_CHECK(isAt(head, *head.preset(*before.presetTarget())), input);
        }
        return;
    }
    // A product that is zero or more means the axis never moved against its direction. With a
    // direction of zero any change passes, so the standstill checks follow separately.
    FUZZ_CHECK((head.tilt() - before.tilt()) * before.tiltDirection() >= 0, input);
    FUZZ_CHECK((head.zoom() - before.zoom()) * before.zoomDirection() >= 0, input);
    FUZZ_CHECK((head.focus() - before.focus()) * before.focusDirection() >= 0, input);
    if (before.tiltDirection() == 0)
        FUZZ_CHECK(head.tilt() == before.tilt(), input);
    if (before.panDirection() == 0)
        FUZZ_CHECK(head.pan() == before.pan(), input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = hex(input);
    FrameReader reader;
    HeadModel head(kAddress);
    QByteArray stream;
    QByteArray taken;
    std::vector<Piece> pieces;

    // Each chunk is one control byte followed by its data. The length is capped at the bytes left,
    // so control 0x43 followed by only one byte gives a one-byte chunk and then a 40 ms wait.
    for (std::size_t at = 0; at < size;) {
        const std::uint8_t control = data[at++];
        const std::size_t length = std::min<std::size_t>(control & 0x1F, size - at);
        const QByteArrayView chunk(data + at, qsizetype(length));
        at += length;

        stream += chunk;
        // Each piece is checked against the whole stream so far. Only good frames reach the head,
        // and bounds are checked after every piece.
        for (const Piece &piece : reader.feed(chunk)) {
            checkPiece(piece, stream);
            taken += consumed(piece);
            pieces.push_back(piece);
            if (piece.kind == Piece::Kind::Frame)
                apply(head, piece.bytes, shown);
            checkBounds(head, shown);
        }
        // What came out plus what waits is what went in, in order.
        const QByteArray pending = reader.pending();
        // Nothing is lost or reordered: the bytes taken plus the bytes still pending rebuild the
        // stream exactly.
        FUZZ_CHECK(taken + pending == stream, shown);
        // Pending bytes are either nothing or a partial frame that begins with a sync.
        FUZZ_CHECK(pending.isEmpty() || (pending.at(0) == kSync && pending.size() < kFrameLength),
                   shown);

        // The wait runs even after an empty chunk, so time can pass with no new bytes.
        wait(head, kWaits[control >> 5], shown);
        checkBounds(head, shown);
    }

    // The portions do not change what is read.
    FrameReader whole;
    // Feeding the whole stream at once must give the same pieces, once garbage runs are merged.
    FUZZ_CHECK(samePieces(joinGarbage(whole.feed(stream)), joinGarbage(pieces)), shown);
    FUZZ_CHECK(whole.pending() == reader.pending(), shown);
    return 0;
}
