// SPDX-License-Identifier: MIT
#include "headcontroller.h"

namespace zelo::camsim {

// The clock starts here, so m_lastMs = 0 stands for this moment. The ticker is only set up here;
// receive starts it.
HeadController::HeadController(std::uint8_t address, QObject *parent)
    : QObject(parent), m_model(address)
{
    m_clock.start();
    m_ticker.setInterval(kTickMs);
    // Precise timing keeps ticks near 40 ms, but the model is advanced by measured elapsed time,
    // not by counting ticks.
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &HeadController::tick);
}

// Advances the model by the real time since the last call. For example, calls at 1000 ms and then
// 1040 ms give advance(40).
void HeadController::catchUp()
{
    const qint64 now = m_clock.elapsed();
    m_model.advance(now - m_lastMs);
    m_lastMs = now;
}

void HeadController::tick()
{
    catchUp();
    // The ticker runs only while something moves, so an idle head costs nothing.
    if (!m_model.isMoving())
        m_ticker.stop();
    emit stateChanged();
}

void HeadController::receive(const QByteArray &bytes)
{
    // Runs the old motion up to now before new frames change it, so each command takes effect at
    // its arrival time, and record.timeMs reads the current moment.
    catchUp();
    const auto pieces = m_reader.feed(bytes);
    for (const auto &piece : pieces)
        emit frameHandled(handle(piece));
    // Starts the ticker only when a frame has set the head moving; tick stops it once motion ends.
    if (m_model.isMoving() && !m_ticker.isActive())
        m_ticker.start();
    // Bytes that only wait in the reader's buffer change nothing visible, so no signal is sent for
    // them.
    if (!pieces.empty())
        emit stateChanged();
}

FrameRecord HeadController::handle(const FrameReader::Piece &piece)
{
    FrameRecord record;
    record.timeMs = m_lastMs;
    record.bytes = piece.bytes;
    switch (piece.kind) {
    case FrameReader::Piece::Kind::Garbage:
        record.verdict = Verdict::Garbage;
        // Garbage is counted per byte; every other verdict counts one per piece.
        m_counters.*verdictRow(Verdict::Garbage).counter += piece.bytes.size();
        return record;
    case FrameReader::Piece::Kind::ChecksumError:
        record.verdict = Verdict::ChecksumError;
        ++(m_counters.*verdictRow(Verdict::ChecksumError).counter);
        return record;
    case FrameReader::Piece::Kind::Frame:
        break;
    }

    FrameBytes frame{};
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = std::uint8_t(piece.bytes.at(qsizetype(i)));
    const HeadModel::Outcome outcome = m_model.apply(frame);
    record.verdict = outcome.verdict;
    record.command = outcome.command;
    record.note = outcome.note;
    ++(m_counters.*verdictRow(outcome.verdict).counter);
    if (outcome.response) {
        record.response = QByteArray(reinterpret_cast<const char *>(outcome.response->data()),
                                     qsizetype(outcome.response->size()));
        // The answer is dropped when no responder is set or the responder returns false. Each
        // answer adds to exactly one of the two counters.
        record.responseDropped = !(m_responder && m_responder(record.response));
        ++(record.responseDropped ? m_counters.droppedResponses : m_counters.responses);
    }
    return record;
}

} // namespace zelo::camsim
