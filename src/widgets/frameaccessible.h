// SPDX-License-Identifier: MIT
#pragma once

// A frame's caption can change while the window is open (the direction pad
// shows the last button pressed). This lets a screen reader speak a frame
// by its name followed by its caption, so it hears what is on the screen.
namespace zelo {

void installFrameAccessibility();

} // namespace zelo
