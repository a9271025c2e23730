// SPDX-License-Identifier: MIT
#pragma once

// The help table is a picture, which a screen reader cannot read. This lets
// it find the help window as a window holding the command table as a table
// of cells: the header row and 21 body rows of 8 columns.
namespace zelo {

// The help window is known by this object name alone, so nothing here needs
// to see the window.
inline constexpr char kHelpWindowObjectName[] = "HILFE1";

// Installs the accessible table for every widget named kHelpWindowObjectName.
// Once at start-up, before the first help window is made; later calls do nothing.
void installHelpWindowAccessibility();

} // namespace zelo
