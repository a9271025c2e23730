// SPDX-License-Identifier: MIT
#include "module1.h"

#include "centring.h"
#include "haupt.h"

#include <QAbstractButton>

namespace zelo {

namespace {

// Index into Command1_ZELO: entry 4 of kCommandButtons is the DOWN button.
constexpr int kDownButton = 4;

} // namespace

HAUPT *Module1_Main()
{
    auto *window = new HAUPT;
    // Closing the window deletes it, so the returned pointer must not be used afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Form_Load();
    centreOnScreen(window);
    window->Command1_ZELO[kDownButton]->setFocus();
    window->show();
    return window;
}

} // namespace zelo
