// SPDX-License-Identifier: MIT
#include "queueloss.h"

#include "framefields.h"

#include <algorithm>

namespace zelo {

QString queueLossText(std::optional<long long> counted, long long handedOver)
{
    // Nothing handed over means nothing can have been lost, whatever the count says, so a missing
    // count is not even consulted.
    if (handedOver <= 0)
        return {};
    if (!counted)
        return QStringLiteral("what was still queued was thrown away");
    // The count is capped by what was handed over: a count of 5000 against 4088 handed over
    // reports 4088.
    const long long bytes = std::min(*counted, handedOver);
    if (bytes <= 0)
        return {};
    // Rounded up, so a part frame counts as a whole one: were a frame 8 bytes long, 9 bytes would
    // give (9 + 7) / 8 = 2 frames.
    const long long frames = (bytes + kFrameLength - 1) / kFrameLength;
    return QStringLiteral("%1 queued %2 (about %3 %4) %5 thrown away")
        .arg(bytes)
        .arg(bytes == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"))
        .arg(frames)
        .arg(frames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"))
        .arg(bytes == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

} // namespace zelo
