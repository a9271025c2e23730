// SPDX-License-Identifier: MIT
#pragma once

class QObject;
class QWidget;

namespace zelo {

// Centres a top-level window on its screen as the operator sees it, title bar
// and border included. Until a window manager has framed the window only its
// client area is known; it is centred again once the frame's size is known,
// and left where it is from then on. A window that gets no frame within a
// short while after it is first painted, or is maximised, is left alone from
// then on too. Returns the watch, which deletes itself when it is done.
QObject *centreOnScreen(QWidget *window);

} // namespace zelo
