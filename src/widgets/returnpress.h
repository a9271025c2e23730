// SPDX-License-Identifier: MIT
#pragma once

class QAbstractButton;

namespace zelo {

// Return and Enter press the focused button, as Space does. Qt leaves them
// to a window's default button, and no button of the main window is one.
void pressOnReturn(QAbstractButton *button);

} // namespace zelo
