// SPDX-License-Identifier: MIT
#pragma once

// The help table is a picture, which a screen reader cannot read. This lets
// it find the help window as a window holding the command table as a table
// of cells: the header row and 21 body rows of 8 columns.
namespace zelo {

void installHelpWindowAccessibility();

} // namespace zelo
