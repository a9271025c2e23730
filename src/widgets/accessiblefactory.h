// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QList>

namespace zelo {

// Installs a factory of screen reader interfaces once, however often it is
// asked to: Qt keeps a factory installed twice twice.
inline void installFactoryOnce(QAccessible::InterfaceFactory factory)
{
    static QList<QAccessible::InterfaceFactory> installed;
    if (installed.contains(factory))
        return;
    installed << factory;
    QAccessible::installFactory(factory);
}

} // namespace zelo
