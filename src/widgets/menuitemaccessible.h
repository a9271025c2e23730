// SPDX-License-Identifier: MIT
#pragma once

class QAction;
class QString;

namespace zelo {

// Gives an entry of a menu bar or menu a name for screen readers of its
// own, for a caption that says little when spoken alone ("?"). The caption
// on the screen stays as it is.
void setSpokenName(QAction *action, const QString &name);

} // namespace zelo
