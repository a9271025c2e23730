// SPDX-License-Identifier: MIT
#include "twips.h"

#include <QScreen>

namespace zelo {

Twips Twips::onScreen(const QScreen *screen)
{
    constexpr qreal kStandardDensity = 96;
    // Without a screen the standard 96 dpi holds, so 1440 twips become 96 pixels.
    return Twips(screen ? screen->logicalDotsPerInch() : kStandardDensity);
}

} // namespace zelo
