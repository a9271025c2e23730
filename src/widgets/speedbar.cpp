// SPDX-License-Identifier: MIT
#include "speedbar.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWheelEvent>

namespace zelo {

SpeedBar::SpeedBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent)
{
    // A scroll bar inverts its keys so that Up moves a vertical bar toward
    // its top; on a horizontal bar that turns Left into "more". Uninverted,
    // Right, Up and Page Up raise the value and the thumb moves right.
    setInvertedControls(false);
}

bool SpeedBar::event(QEvent *event)
{
    // Uninverted, a sideways wheel would run against the thumb: a push to
    // the left (positive x) must lower the value as the Left key does.
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->angleDelta().x() != 0 && wheel->angleDelta().y() == 0) {
            QWheelEvent mirrored(wheel->position(), wheel->globalPosition(), -wheel->pixelDelta(),
                                 -wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                                 wheel->phase(), wheel->inverted(), wheel->source(),
                                 wheel->pointingDevice());
            const bool handled = QScrollBar::event(&mirrored);
            event->setAccepted(mirrored.isAccepted());
            return handled;
        }
    }
    return QScrollBar::event(event);
}

void SpeedBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

} // namespace zelo
