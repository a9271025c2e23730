// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace zelo {

// Centres a top-level window on its screen as the operator sees it, title bar
// and border included. Until a window manager has framed the window only its
// client area is known; it is centred again once the frame's size is known,
// and left where it is from then on.
void centreOnScreen(QWidget *window);

} // namespace zelo
