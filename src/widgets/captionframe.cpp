// SPDX-License-Identifier: MIT
#include "captionframe.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace zelo {

namespace {

// The border's top edge stands this many caption lines below the frame's top.
constexpr qreal kEdgeBelowTop = 0.6;
constexpr int kCornerRadius = 2;
// From the frame's left edge to the caption's room; within the room, the
// caption's line stands this far from either end, and the text is centred
// on that line, which is a space wider than the text.
constexpr int kCaptionLeft = 6;
constexpr int kCaptionPadding = 2;

} // namespace

CaptionFrame::CaptionFrame(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}

QRect CaptionFrame::captionRoom() const
{
    if (title().isEmpty())
        return {};
    const QFontMetrics metrics = fontMetrics();
    return {kCaptionLeft, 0,
            metrics.size(Qt::TextShowMnemonic, title() + QLatin1Char(' ')).width() +
                2 * kCaptionPadding,
            metrics.height()};
}

void CaptionFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect caption = captionRoom();
    const int edge = qRound(kEdgeBelowTop * fontMetrics().height());
    const QRect outline = rect().adjusted(0, edge, 0, 0);

    // The border, broken where the caption stands: straight one-pixel edges
    // between the corners, and in each corner the band between the outer
    // arc and the same arc one pixel inside.
    painter.save();
    if (!caption.isEmpty())
        painter.setClipRegion(QRegion(rect()) - caption);
    const QColor colour = palette().color(QPalette::Mid);
    const int r = kCornerRadius;
    const int w = outline.width();
    const int h = outline.height();
    const QPoint at = outline.topLeft();
    painter.fillRect(QRect(at + QPoint(r, 0), QSize(w - 2 * r, 1)), colour);
    painter.fillRect(QRect(at + QPoint(r, h - 1), QSize(w - 2 * r, 1)), colour);
    painter.fillRect(QRect(at + QPoint(0, r), QSize(1, h - 2 * r)), colour);
    painter.fillRect(QRect(at + QPoint(w - 1, r), QSize(1, h - 2 * r)), colour);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
        // The corner's box, and towards the inside of the frame from it.
        const QRect box(at + QPoint(corner.x() * (w - r), corner.y() * (h - r)), QSize(r, r));
        const QPointF inward(corner.x() ? -1 : 1, corner.y() ? -1 : 1);
        const QPointF centre = QPointF(corner.x() ? box.left() : box.right() + 1,
                                       corner.y() ? box.top() : box.bottom() + 1);
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addEllipse(centre, r, r);
        band.addEllipse(centre + inward, r, r);
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        painter.fillPath(band, colour);
        painter.restore();
    }
    painter.restore();

    if (!caption.isEmpty())
        style()->drawItemText(&painter, caption.adjusted(kCaptionPadding, 0, -kCaptionPadding, 0),
                              Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                              title(), QPalette::WindowText);
}

} // namespace zelo
