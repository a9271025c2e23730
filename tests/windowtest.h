// SPDX-License-Identifier: MIT
#pragma once

#include "windowsystem.h"

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QTest>

#include <cmath>

// The window suites run on a screen of the density that CTest names in
// ZELO_TEST_DPI (96 when unset), with the program's own window-system set-up.
// Unlike QTEST_MAIN's, this main() leaves fonts at the screen's density.
#define ZELO_WINDOW_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        zelo::prepareWindowSystem();                                                               \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// The screen as the windows see it, and what a design's twips must become on it.
struct TestScreen {
    // The dots per inch CTest asked for.
    static int requestedDensity()
    {
        const int dpi = qEnvironmentVariableIntValue("ZELO_TEST_DPI");
        return dpi ? dpi : 96;
    }

    // Fails the running test unless the screen has the requested density and a
    // whole device pixel ratio (1 up to 150 %, 2 at 200 %): the density CTest
    // asks for must be the one the windows are built at.
    static void checkDensity()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->logicalDotsPerInch() * screen->devicePixelRatio(),
                 qreal(requestedDensity()));
        QCOMPARE(screen->devicePixelRatio(), std::round(screen->devicePixelRatio()));
    }

    TestScreen()
        : logicalDensity(QGuiApplication::primaryScreen()->logicalDotsPerInch()),
          ratio(QGuiApplication::primaryScreen()->devicePixelRatio())
    {}

    // Twips at the logical density, rounded once, in device pixels.
    int devicePixels(int twips) const { return int(ratio) * qRound(twips * logicalDensity / 1440); }

    QRect devicePixels(const QRect &twips) const
    {
        return {devicePixels(twips.x()), devicePixels(twips.y()), devicePixels(twips.width()),
                devicePixels(twips.height())};
    }

    // A widget's place in device pixels; null if any edge lies between two of them.
    QRect deviceRect(const QRect &logical) const
    {
        const QRectF device(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                            logical.height() * ratio);
        const QRect whole = device.toRect();
        return QRectF(whole) == device ? whole : QRect();
    }

    qreal logicalDensity;
    qreal ratio;
};
