// SPDX-License-Identifier: MIT
#include "pictures.h"

#include "deferredicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <array>
#include <cmath>

namespace zelo {

namespace {

// The colours of the standard 16-colour palette that the pictures use.
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kDarkGrey(0x80, 0x80, 0x80);
const QColor kLightGrey(0xC0, 0xC0, 0xC0);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Pictures are drawn on a 32-unit grid and scaled to the image size.
constexpr double kGrid = 32.0;
// The sizes an icon holds.
constexpr int kIconSizes[] = {32, 16};

void drawTrefoil(QPainter &p)
{
    p.setBrush(kBlack);
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setBrush(kYellow);
    const QPointF centre(16, 16);
    // Three blades of 60 degrees, one pointing up, two down-left and down-right.
    for (int blade = 0; blade < 3; ++blade) {
        const double middle = 90.0 + blade * 120.0;
        QPainterPath path(centre);
        path.arcTo(QRectF(3, 3, 26, 26), middle - 30.0, 60.0);
        path.closeSubpath();
        p.drawPath(path);
    }
    p.setBrush(kBlack);
    p.drawEllipse(centre, 2.5, 2.5);
}

// Pixel letters for the word on the stop sign, one string a row, '#' set.
struct PixelFont {
    int width;
    int height;
    std::array<std::array<const char *, 7>, 4> stop; // S, T, O, P
};

const PixelFont kLargeLetters{5,
                              7,
                              {{
                                  {".####", "#....", "#....", ".###.", "....#", "....#", "####."},
                                  {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
                                  {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
                                  {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},
                              }}};

const PixelFont kSmallLetters{3,
                              5,
                              {{
                                  {"###", "#..", "###", "..#", "###"},
                                  {"###", ".#.", ".#.", ".#.", ".#."},
                                  {"###", "#.#", "#.#", "#.#", "###"},
                                  {"###", "#.#", "###", "#..", "#.."},
                              }}};

// "STOP" centred on the image, one pixel between letters.
void drawStopLetters(QImage &image, const PixelFont &font)
{
    const int wordWidth = 4 * font.width + 3;
    const int left = (image.width() - wordWidth + 1) / 2;
    const int top = (image.height() - font.height) / 2;
    for (int letter = 0; letter < 4; ++letter) {
        for (int row = 0; row < font.height; ++row) {
            for (int column = 0; column < font.width; ++column) {
                if (font.stop[letter][row][column] == '#')
                    image.setPixelColor(left + letter * (font.width + 1) + column, top + row,
                                        kWhite);
            }
        }
    }
}

void drawStopSign(QPainter &p)
{
    // Its flat sides lie on the image's edges.
    const double corner = 16 / std::cos(22.5 * M_PI / 180.0);
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        const double angle = (22.5 + i * 45.0) * M_PI / 180.0;
        octagon << QPointF(16 + corner * std::cos(angle), 16 - corner * std::sin(angle));
    }
    p.setBrush(kRed);
    p.drawPolygon(octagon);
}

// A grey pyramid seen from above, pointing left: light upper face, black
// lower face, dark grey base. The other arrows are this one turned.
void drawPyramid(QPainter &p, double turnDegrees)
{
    p.translate(16, 16);
    p.rotate(turnDegrees);
    p.translate(-16, -16);
    const QPointF apex(2, 16), top(24, 3), bottom(24, 29), ridge(24, 16);
    p.setBrush(kLightGrey);
    p.drawPolygon(QPolygonF({apex, top, ridge}));
    p.setBrush(kBlack);
    p.drawPolygon(QPolygonF({apex, ridge, bottom}));
    p.setBrush(kDarkGrey);
    p.drawPolygon(QPolygonF({top, QPointF(30, 5), QPointF(30, 27), bottom}));
}

} // namespace

QImage pictureImage(Picture picture, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // No smoothing: every pixel keeps a colour of the palette.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(size / kGrid, size / kGrid);
    p.setPen(Qt::NoPen);
    switch (picture) {
    case Picture::Trefoil:
        drawTrefoil(p);
        break;
    case Picture::StopSign:
        drawStopSign(p);
        break;
    case Picture::LeftArrow:
        drawPyramid(p, 0);
        break;
    case Picture::UpArrow:
        drawPyramid(p, 90);
        break;
    case Picture::RightArrow:
        drawPyramid(p, 180);
        break;
    case Picture::DownArrow:
        drawPyramid(p, 270);
        break;
    }
    p.end();
    if (picture == Picture::StopSign)
        drawStopLetters(image, size < 32 ? kSmallLetters : kLargeLetters);
    return image;
}

QIcon pictureIcon(Picture picture)
{
    QList<QSize> sizes;
    for (int size : kIconSizes)
        sizes.append(QSize(size, size));
    // The pad's buttons carry an icon but paint their picture themselves:
    // at start-up only the window's icon is ever drawn.
    return deferredIcon(
        [picture] {
            QIcon icon;
            for (int size : kIconSizes)
                icon.addPixmap(QPixmap::fromImage(pictureImage(picture, size)));
            return icon;
        },
        sizes);
}

} // namespace zelo
