// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <chrono>

namespace zelo {

// How long the bytes of one frame may wait, all together, for room in the
// driver's buffer before the line counts as stalled.
struct StallBudget {
    explicit StallBudget(std::chrono::milliseconds bound) : whole(bound), left(bound) {}

    std::chrono::milliseconds whole;
    std::chrono::nanoseconds left;
};

// Writes one byte to a non-blocking device. A full driver buffer is no
// failure: the byte waits for room, and the wait is taken from `budget`.
// Gives the reason when the byte did not go out (the budget ran out, the
// device hung up, went away, or reported an I/O error), empty when it did.
QString writeByteWithin(int descriptor, char byte, StallBudget &budget);

// How many bytes the driver still holds for the line; 0 where it does not
// say (a pseudo-terminal passes them on at once).
int bytesQueuedInDriver(int descriptor);

} // namespace zelo
