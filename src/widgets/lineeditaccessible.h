// SPDX-License-Identifier: MIT
#pragma once

// Every single-line text box of the program (the byte fields and the boxes
// that ask for a value) reads whole to a screen reader: its text is one run
// of attributes and one line, from the first character to the last. Qt's own
// reports a run of no characters at each offset, and a screen reader that
// builds the line from the runs loses its last character.
namespace zelo {

// Once at start-up, before the first text box is asked for; later calls do
// nothing.
void installLineEditAccessibility();

} // namespace zelo
