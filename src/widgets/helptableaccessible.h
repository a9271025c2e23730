// SPDX-License-Identifier: MIT
#pragma once

// The help table is a picture, which a screen reader cannot read. This lets
// it find the help window as a window holding the command table as a table
// of cells: the header row and 21 body rows of 8 columns.
class QWidget;

namespace zelo {

// The help window is known by this object name alone, so nothing here needs
// to see the window.
inline constexpr char kHelpWindowObjectName[] = "HILFE1";

// Installs the accessible table for every widget named kHelpWindowObjectName.
// Once at start-up, before the first help window is made; later calls do nothing.
void installHelpWindowAccessibility();

// Tells a screen reader that the keyboard is on cell (row, column) of the
// table in `helpWindow` (row 0 the header row, column 0 the functions):
// that cell is the focused one, read with its column's and its row's header.
void focusHelpTableCell(QWidget *helpWindow, int row, int column);

} // namespace zelo
