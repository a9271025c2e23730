// SPDX-License-Identifier: MIT
#include "graphicalbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

namespace zelo {

namespace {

constexpr int kPictureSize = 32;
constexpr int kCaptionGap = 2;

} // namespace

GraphicalButton::GraphicalButton(Picture picture, QWidget *parent)
    : QPushButton(parent), m_picture(pictureImage(picture, kPictureSize))
{
    setIcon(pictureIcon(picture));
}

void GraphicalButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    // Picture and caption stand as one block in the middle of the button.
    const qreal ratio = devicePixelRatioF();
    const QSizeF pictureSize = QSizeF(m_picture.size()) / ratio;
    const int captionHeight = text().isEmpty() ? 0 : kCaptionGap + fontMetrics().height();
    const QPointF wanted((width() - pictureSize.width()) / 2,
                         (height() - pictureSize.height() - captionHeight) / 2);

    // Snapped to whole screen pixels, so the picture is copied pixel for
    // pixel and never smoothed.
    const QTransform toDevice = painter.deviceTransform();
    const QPointF device = toDevice.map(wanted);
    const QPointF snapped =
        toDevice.inverted().map(QPointF(std::round(device.x()), std::round(device.y())));
    QImage picture = m_picture;
    picture.setDevicePixelRatio(ratio);
    painter.drawImage(snapped, picture);

    if (captionHeight) {
        const QRect caption(0, int(snapped.y() + pictureSize.height()) + kCaptionGap, width(),
                            fontMetrics().height());
        painter.drawItemText(caption, Qt::AlignHCenter | Qt::AlignTop, palette(), isEnabled(),
                             text(), QPalette::ButtonText);
    }
}

} // namespace zelo
