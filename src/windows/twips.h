// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

class QScreen;

namespace zelo {

// Design places and sizes are in twips (1/1440 inch). On a screen they become
// pixels at that screen's own density, each number rounded once. The device
// pixel ratio is kept whole (prepareWindowSystem), so these are whole device
// pixels too and a 1-px line stays one (or two) device pixels wide.
class Twips
{
public:
    static constexpr int kPerInch = 1440;

    explicit constexpr Twips(qreal dotsPerInch) : m_dotsPerInch(dotsPerInch) {}

    // The density a window on `screen` is laid out at; 96 without a screen.
    static Twips onScreen(const QScreen *screen);

    constexpr int pixels(int twips) const { return qRound(twips * m_dotsPerInch / kPerInch); }

    constexpr QRect rect(int left, int top, int width, int height) const
    {
        return {pixels(left), pixels(top), pixels(width), pixels(height)};
    }

    constexpr QSize size(int width, int height) const { return {pixels(width), pixels(height)}; }

private:
    qreal m_dotsPerInch;
};

} // namespace zelo
