// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace zelo {

// From now on SIGTERM (the desktop session ends), SIGINT (Ctrl+C in the
// terminal) and SIGHUP (the terminal goes away) run `end` from the event
// loop instead of killing the program with the port open and its lock file
// left behind; sends still queued when one comes are dropped. A signal that
// was ignored when the program started stays ignored. A later call replaces
// `end`.
void endOnSignals(std::function<void()> end);

} // namespace zelo
