// SPDX-License-Identifier: MIT
#include "framereader.h"

#include "frame/framecheck.h"

namespace zelo::camsim {

std::vector<FrameReader::Piece> FrameReader::feed(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    std::vector<Piece> pieces;
    qsizetype start = 0;
    const auto take = [&](Piece::Kind kind, qsizetype length, qsizetype consumed) {
        pieces.push_back({kind, m_buffer.mid(start, length)});
        start += consumed;
    };
    while (start < m_buffer.size()) {
        if (m_buffer.at(start) != kSync) {
            qsizetype sync = m_buffer.indexOf(kSync, start);
            if (sync < 0)
                sync = m_buffer.size();
            take(Piece::Kind::Garbage, sync - start, sync - start);
            continue;
        }
        if (m_buffer.size() - start < kFrameSize)
            break;
        std::array<std::uint8_t, kFrameSize - 1> head{};
        for (int i = 0; i < kFrameSize - 1; ++i)
            head[i] = std::uint8_t(m_buffer.at(start + i));
        if (frameChecksum(head) == std::uint8_t(m_buffer.at(start + kFrameSize - 1))) {
            take(Piece::Kind::Frame, kFrameSize, kFrameSize);
            continue;
        }
        // A bad sum may mean a frame was cut short and the next one began
        // inside these seven bytes: rescan from the next sync among them.
        qsizetype next = m_buffer.indexOf(kSync, start + 1);
        if (next < 0 || next > start + kFrameSize)
            next = start + kFrameSize;
        take(Piece::Kind::ChecksumError, kFrameSize, next - start);
    }
    m_buffer.remove(0, start);
    return pieces;
}

} // namespace zelo::camsim
