// SPDX-License-Identifier: MIT
#pragma once

namespace zelo {

// Whether the program has been asked to end (SIGTERM, SIGINT, SIGHUP). The
// ending itself runs from the event loop, and that may be long in coming
// while a burst of queued clicks is being sent; sends look here and stop
// instead, so the ending waits for the frame on the wire at most. Setting it
// is safe in a signal handler; it is never cleared.
void requestEnding() noexcept;
bool endingRequested() noexcept;

} // namespace zelo
