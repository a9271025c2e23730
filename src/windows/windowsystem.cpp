// SPDX-License-Identifier: MIT
#include "windowsystem.h"

#include <QGuiApplication>
#include <QProcessEnvironment>

namespace zelo {

// Either the display variable or the session type marks Wayland; an X display must also be set,
// and a QT_QPA_PLATFORM the user chose always wins.
bool prefersXWayland(const QProcessEnvironment &environment)
{
    const bool wayland =
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    return wayland && !environment.value(QStringLiteral("DISPLAY")).isEmpty() &&
           environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty();
}

void prepareWindowSystem()
{
    // Floor-preferring rounding keeps the device pixel ratio whole: 1.25 and 1.5 become 1, while 2
    // stays 2.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
    if (prefersXWayland(QProcessEnvironment::systemEnvironment()))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace zelo
