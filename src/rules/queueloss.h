// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace zelo {

// What a line that was closed without draining threw away, in the operator's
// words: "4088 queued bytes (about 584 frames) were thrown away"; empty when
// nothing was. `counted` is the line's own count where it can be believed,
// `handedOver` the bytes handed to the line since its account started, which
// bounds the count. Where the line cannot count, whatever it still held is
// said to be lost rather than implying that nothing was.
QString queueLossText(std::optional<long long> counted, long long handedOver);

} // namespace zelo
