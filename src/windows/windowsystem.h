// SPDX-License-Identifier: MIT
#pragma once

class QProcessEnvironment;

namespace zelo {

// What the program asks of the window system; call before the application
// object exists.
//
// Scaling: the device pixel ratio is kept whole (125 % and 150 % give 1, with
// the density passed on as the screen's logical dots per inch; 200 % gives 2),
// so the twips of the design land on whole device pixels at every density.
//
// Wayland: the program runs through XWayland when an X display is there. A
// native Wayland window cannot place itself, and both windows open centred.
void prepareWindowSystem();

// Whether a Wayland session with an X display should be run through X11: only
// when the user has chosen no platform of their own.
bool prefersXWayland(const QProcessEnvironment &environment);

} // namespace zelo
