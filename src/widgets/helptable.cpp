// SPDX-License-Identifier: MIT
#include "helptable.h"

#include <QFont>
#include <QPainter>
#include <QString>

namespace zelo::HelpTable {

namespace {

// Gap between a grid line and the start of the text, so text never touches it.
constexpr int kTextInset = 4;
constexpr int kFontPixelSize = 13;

QFont cellFont(bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPixelSize);
    font.setBold(bold);
    return font;
}

// The interior of a cell, between (not on) its grid lines.
QRect cellInterior(int row, int column)
{
    const int left = kColumnLines[column] + 1;
    const int top = kRowLines[row] + 1;
    return QRect(left, top, kColumnLines[column + 1] - left, kRowLines[row + 1] - top);
}

} // namespace

QImage paint()
{
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    image.fill(QColor::fromRgb(kBodyColour));

    QPainter painter(&image);
    const QRect table(kColumnLines.front(), kRowLines.front(),
                      kColumnLines.back() - kColumnLines.front() + 1,
                      kRowLines.back() - kRowLines.front() + 1);
    painter.fillRect(QRect(table.left(), kRowLines[0], table.width(), kRowLines[1] - kRowLines[0]),
                     QColor::fromRgb(kHeaderColour));

    painter.setPen(QColor::fromRgb(kTextColour));
    for (int row = 0; row < kRowCount; ++row) {
        painter.setFont(cellFont(row == 0));
        for (int column = 0; column < kColumnCount; ++column) {
            const QRect textRect =
                cellInterior(row, column).adjusted(kTextInset, 0, -kTextInset, 0);
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromUtf8(kCells[row][column]));
        }
    }

    // Lines go last and as filled 1 px rectangles, so they stay crisp and
    // nothing painted before can cover them.
    const QColor grid = QColor::fromRgb(kGridColour);
    for (const int x : kColumnLines)
        painter.fillRect(QRect(x, table.top(), 1, table.height()), grid);
    for (const int y : kRowLines)
        painter.fillRect(QRect(table.left(), y, table.width(), 1), grid);
    return image;
}

} // namespace zelo::HelpTable
