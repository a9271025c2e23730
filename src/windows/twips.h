// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QSize>

namespace zelo {

// Design places and sizes are in twips (1/1440 inch). Qt works in
// device-independent pixels of 1/96 inch and scales them for the screen's
// real density, so 15 twips make one such pixel on every screen.
constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

constexpr QSize twipsSize(int width, int height)
{
    return {twipsToPixels(width), twipsToPixels(height)};
}

} // namespace zelo
