// SPDX-License-Identifier: MIT
#include "framereader.h"

#include "framecheck.h"

namespace zelo::camsim {

namespace {

constexpr char kSync = char(kSyncByte); // as a QByteArray holds it

} // namespace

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
        if (m_buffer.size() - start < kFrameLength)
            break;
        FrameHead head{};
        for (int i = 0; i < kHeadLength; ++i)
            head[i] = std::uint8_t(m_buffer.at(start + i));
        if (frameChecksum(head) == std::uint8_t(m_buffer.at(start + ChecksumField))) {
            take(Piece::Kind::Frame, kFrameLength, kFrameLength);
            continue;
        }
        // A bad sum may mean a frame was cut short and the next one began
        // inside these seven bytes: rescan from the next sync among them.
        qsizetype next = m_buffer.indexOf(kSync, start + 1);
        if (next < 0 || next > start + kFrameLength)
            next = start + kFrameLength;
        take(Piece::Kind::ChecksumError, kFrameLength, next - start);
    }
    m_buffer.remove(0, start);
    return pieces;
}

} // namespace zelo::camsim
