// SPDX-License-Identifier: MIT
#pragma once

#include "framereader.h"
#include "framerecord.h"
#include "headmodel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace zelo::camsim {

// Puts the pieces together: bytes in, frames cut, the head moved by the
// clock, answers out, everything counted.
class HeadController : public QObject
{
    Q_OBJECT

public:
    // Takes an answer frame; false when it could not go out.
    using Responder = std::function<bool(const QByteArray &)>;

    explicit HeadController(std::uint8_t address, QObject *parent = nullptr);

    void setResponder(Responder responder) { m_responder = std::move(responder); }

    const HeadModel &model() const { return m_model; }
    const FrameCounters &counters() const { return m_counters; }
    QByteArray pendingBytes() const { return m_reader.pending(); }

    // Brings the head up to the present moment.
    void catchUp();

public slots:
    void receive(const QByteArray &bytes);

signals:
    void frameHandled(const zelo::camsim::FrameRecord &record);
    // The head moved or changed what it is doing.
    void stateChanged();

private:
    FrameRecord handle(const FrameReader::Piece &piece);
    void tick();

    static constexpr int kTickMs = 40;

    FrameReader m_reader;
    HeadModel m_model;
    FrameCounters m_counters;
    Responder m_responder;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    QTimer m_ticker;
};

} // namespace zelo::camsim
