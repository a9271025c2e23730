// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QImage>

// The program's six pictures, drawn in the standard 16-colour palette with a
// transparent background, each at 32 x 32 and 16 x 16.
namespace zelo {

enum class Picture { Trefoil, StopSign, LeftArrow, RightArrow, UpArrow, DownArrow };

QImage pictureImage(Picture picture, int size);
QIcon pictureIcon(Picture picture);

} // namespace zelo
