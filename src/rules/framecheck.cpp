// SPDX-License-Identifier: MIT
#include "framecheck.h"

#include <algorithm>
#include <numeric>

namespace zelo {

std::uint8_t frameChecksum(const FrameHead &head)
{
    // Six bytes sum to at most 6 × 255 = 1530, so int cannot overflow, and the remainder 0..254
    // always fits a byte; FF 01 00 04 64 00 sums to 360, and 360 % 255 = 105 = 0x69.
    return static_cast<std::uint8_t>(std::accumulate(head.begin(), head.end(), 0) % 255);
}

FrameBytes sealFrame(const FrameHead &head)
{
    FrameBytes frame{};
    // Fields 0..5 land in bytes 0..5; byte 6 stays zero until the checksum is written into it.
    std::copy(head.begin(), head.end(), frame.begin());
    frame[ChecksumField] = frameChecksum(head);
    return frame;
}

QString noValueReport(int field, const QString &text)
{
    return QStringLiteral("Field %1 holds \"%2\", which is no hex value (1 to 4 hex digits).")
        .arg(fieldCaption(field), text);
}

QString FrameProblem::message() const
{
    switch (kind) {
    case Kind::NoValue:
        return noValueReport(field, text) + QStringLiteral("\nNothing was sent.");
    case Kind::NotAByte:
        return QStringLiteral("Field %1 holds \"%2\", which is out of range: a frame byte must lie "
                              "between 0 and FF.\nNothing was sent.")
            .arg(fieldCaption(field), text);
    }
    // Reached only when kind holds neither enumerator; the caller then gets an empty message.
    return {};
}

std::variant<FrameBytes, FrameProblem> checkFrame(const std::array<QString, kHeadLength> &texts)
{
    FrameHead head{};
    for (int i = 0; i < kHeadLength; ++i) {
        const auto value = readFieldValue(texts[i]);
        // Stops at the first bad field, so the report names the leftmost one and no later field is
        // read.
        if (!value)
            return FrameProblem{FrameProblem::Kind::NoValue, i, texts[i]};
        // readFieldValue reads "8000".."FFFF" as negative, so those fail here just as 100..7FFF
        // do; "1FF" is 511 and no byte.
        if (*value < 0 || *value > 0xFF)
            return FrameProblem{FrameProblem::Kind::NotAByte, i, texts[i]};
        head[i] = static_cast<std::uint8_t>(*value);
    }
    return sealFrame(head);
}

} // namespace zelo
