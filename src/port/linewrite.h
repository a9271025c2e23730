// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace zelo {

class LineClock;

// Writes one byte to a non-blocking device. A full driver buffer is no
// failure: the byte waits for room, and the wait is taken from the clock's
// stall budget for the frame. Gives the reason when the byte did not go out
// (the budget ran out, the device hung up, went away, or reported an I/O
// error), empty when it did.
QString writeByteWithin(int descriptor, char byte, LineClock &clock);

// How many bytes the driver says it still holds for the line; 0 where it
// does not say (a pseudo-terminal passes them on at once).
int bytesQueuedInDriver(int descriptor);

// Why the line behind an open, idle device is gone (it hung up, the device
// went away or reports an error); empty while it is there. Does not wait.
QString lineGone(int descriptor);

// Throws away what the driver still holds for the line, so a close need not
// wait for a line that does not move.
void discardQueuedOutput(int descriptor);

// The output speed the driver reports for the line, in baud; 0 where it does
// not say.
int lineSpeed(int descriptor);

} // namespace zelo
