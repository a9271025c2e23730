// SPDX-License-Identifier: MIT
#include "captionframe.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <array>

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

// The corners' bands, top left, top right, bottom left, bottom right: the
// band between the outer arc and the same arc one pixel inside, drawn once
// for the frames' colour and density and mirrored for the other corners.
const std::array<QImage, 4> &cornerPictures(const QColor &colour, qreal ratio)
{
    static QRgb drawnColour = 0;
    static qreal drawnRatio = 0;
    static std::array<QImage, 4> corners;
    if (corners[0].isNull() || drawnColour != colour.rgba() || drawnRatio != ratio) {
        const int r = kCornerRadius;
        QImage topLeft(QSize(r, r) * ratio, QImage::Format_ARGB32_Premultiplied);
        topLeft.setDevicePixelRatio(ratio);
        topLeft.fill(Qt::transparent);
        QPainter painter(&topLeft);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addEllipse(QPointF(r, r), r, r);
        band.addEllipse(QPointF(r + 1, r + 1), r, r);
        painter.fillPath(band, colour);
        painter.end();
        corners = {topLeft, topLeft.mirrored(true, false), topLeft.mirrored(false, true),
                   topLeft.mirrored(true, true)};
        for (QImage &corner : corners)
            corner.setDevicePixelRatio(ratio);
        drawnColour = colour.rgba();
        drawnRatio = ratio;
    }
    return corners;
}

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
    // between the rounded corners.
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
    const std::array<QImage, 4> &corners = cornerPictures(colour, devicePixelRatioF());
    for (int i = 0; i < 4; ++i)
        painter.drawImage(at + QPoint(i % 2 * (w - r), i / 2 * (h - r)), corners[i]);
    painter.restore();

    if (!caption.isEmpty())
        style()->drawItemText(&painter, caption.adjusted(kCaptionPadding, 0, -kCaptionPadding, 0),
                              Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                              title(), QPalette::WindowText);
}

} // namespace zelo
