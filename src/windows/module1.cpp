// SPDX-License-Identifier: MIT
#include "module1.h"

#include "centring.h"
#include "endonsignals.h"
#include "haupt.h"
#include "helptableaccessible.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>

namespace zelo {

namespace {

constexpr int kDownButton = 4;

} // namespace

HAUPT *Module1_Main()
{
    installHelpWindowAccessibility();
    auto *window = new HAUPT;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Form_Load();
    centreOnScreen(window);
    window->ui.Command1_ZELO[kDownButton]->setFocus();
    // The port is closed and its lock removed however the program is ended.
    endOnSignals([guarded = QPointer<HAUPT>(window)] {
        if (guarded)
            guarded->portCommands().MENUE_END_Click();
        else
            QCoreApplication::exit(0);
    });
    window->show();
    return window;
}

} // namespace zelo
