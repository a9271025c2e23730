// SPDX-License-Identifier: MIT
#include "module1.h"

#include "haupt.h"
#include "helptableaccessible.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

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
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                screen->availableGeometry()));
    window->ui.Command1_ZELO[kDownButton]->setFocus();
    window->show();
    return window;
}

} // namespace zelo
