// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace zelo::camsim {

// Cuts a byte stream into seven-byte frames. It knows only the sync byte and
// the checksum; what a frame means is the head's business. Bytes may arrive
// in any portions: an unfinished frame waits for the rest.
class FrameReader
{
public:
    struct Piece {
        enum class Kind {
            Frame,         // sync, six bytes, matching sum
            ChecksumError, // the seven bytes that were checked
            Garbage,       // bytes before a sync
        };
        Kind kind;
        QByteArray bytes;
    };

    // Everything the new bytes complete, in stream order.
    std::vector<Piece> feed(QByteArrayView bytes);

    // A frame begun but not finished.
    QByteArray pending() const { return m_buffer; }
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};

} // namespace zelo::camsim
