// SPDX-License-Identifier: MIT
#include "headpicture.h"

#include "headmodel.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace zelo::camsim {

namespace {

const QColor kBody = QColor::fromRgb(0x334E68);
const QColor kLens = QColor::fromRgb(0x1F2A36);
const QColor kView = QColor::fromRgb(0x2F80ED);
const QColor kMoving = QColor::fromRgb(0xE8831A);
const QColor kScale = QColor::fromRgb(0x8A949E);
const QColor kPreset = QColor::fromRgb(0x2E9E5B);

// Field of view across the picture at 1x; it narrows as the zoom grows.
constexpr double kWideViewDegrees = 60.0;

// A point at `degrees` on a dial whose 0 is up and which grows clockwise.
QPointF onDial(QPointF centre, double radius, double degrees)
{
    const double radians = qDegreesToRadians(degrees);
    return centre + QPointF(radius * std::sin(radians), -radius * std::cos(radians));
}

} // namespace

HeadPicture::HeadPicture(const HeadModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HeadPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());

    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    const double gap = 8;
    const double barWidth = std::clamp(area.width() * 0.11, 70.0, 110.0);
    const double viewWidth = (area.width() - 2 * barWidth - 3 * gap) / 2;
    QRectF slot(area.left(), area.top(), viewWidth, area.height());
    drawTopView(painter, slot);
    slot.translate(viewWidth + gap, 0);
    drawSideView(painter, slot);

    slot = QRectF(slot.right() + gap, area.top(), barWidth, area.height());
    const double zoomFraction = double(m_model.zoom()) / HeadModel::kLensSteps;
    drawBar(painter, slot, tr("Zoom"), zoomFraction, m_model.zoomDirection(),
            QStringLiteral("%1×").arg(m_model.zoomFactor(), 0, 'f', 1),
            QStringLiteral("%1×").arg(HeadModel::kMaxZoom, 0, 'f', 0), QStringLiteral("1×"));
    slot.translate(barWidth + gap, 0);
    const double focusFraction = double(m_model.focus()) / HeadModel::kLensSteps;
    drawBar(painter, slot, tr("Focus"), focusFraction, m_model.focusDirection(),
            QString::number(m_model.focus()), tr("far"), tr("near"));
}

void HeadPicture::drawPanel(QPainter &painter, const QRectF &area, const QString &title) const
{
    painter.setPen(QPen(palette().mid().color(), 1));
    painter.setBrush(palette().base());
    painter.drawRoundedRect(area, 8, 8);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().text().color());
    painter.drawText(area.adjusted(10, 6, -10, 0), Qt::AlignTop | Qt::AlignLeft, title);
    font.setBold(false);
    painter.setFont(font);
}

void HeadPicture::drawMotionText(QPainter &painter, const QRectF &area, const QString &text,
                                 bool moving) const
{
    painter.setPen(moving ? kMoving : palette().placeholderText().color());
    painter.drawText(area.adjusted(10, 0, -10, -6), Qt::AlignBottom | Qt::AlignRight, text);
}

void HeadPicture::drawCamera(QPainter &painter, double length, double width) const
{
    // Drawn looking along +x from the pivot at the origin.
    painter.setPen(QPen(kLens, 1.2));
    painter.setBrush(kBody);
    painter.drawRoundedRect(QRectF(-length * 0.35, -width / 2, length, width), width * 0.25,
                            width * 0.25);
    painter.setBrush(kLens);
    painter.drawRoundedRect(QRectF(length * 0.62, -width * 0.36, length * 0.18, width * 0.72), 2,
                            2);
    painter.setBrush(palette().base());
    painter.drawEllipse(QPointF(0, 0), width * 0.14, width * 0.14);
}

void HeadPicture::drawViewAndCamera(QPainter &painter, QPointF pivot, double radius,
                                    double aimDegrees, double viewDegrees) const
{
    // What the camera sees, a wedge that narrows as it zooms in, then the
    // camera itself pointing along it. Angles count counter-clockwise from
    // three o'clock.
    QPainterPath wedge(pivot);
    const QRectF round(pivot.x() - radius * 0.9, pivot.y() - radius * 0.9, radius * 1.8,
                       radius * 1.8);
    wedge.arcTo(round, aimDegrees + viewDegrees / 2, -viewDegrees);
    wedge.closeSubpath();
    QColor viewFill = kView;
    viewFill.setAlpha(55);
    painter.setPen(QPen(kView, 1));
    painter.setBrush(viewFill);
    painter.drawPath(wedge);

    painter.save();
    painter.translate(pivot);
    painter.rotate(-aimDegrees);
    drawCamera(painter, radius * 0.5, radius * 0.26);
    painter.restore();
}

void HeadPicture::drawTopView(QPainter &painter, const QRectF &area) const
{
    drawPanel(painter, area, tr("From above: pan"));
    const double lineHeight = painter.fontMetrics().height();
    const QRectF dial = area.adjusted(10, lineHeight + 12, -10, -(lineHeight + 12));
    const double radius = std::min(dial.width(), dial.height()) / 2 - lineHeight;
    if (radius < 20)
        return;
    const QPointF centre = dial.center();

    painter.setPen(QPen(kScale, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    for (int degrees = 0; degrees < 360; degrees += 10) {
        const double inner = radius - (degrees % 30 == 0 ? 9 : 4);
        painter.drawLine(onDial(centre, inner, degrees), onDial(centre, radius, degrees));
    }
    painter.setPen(palette().text().color());
    for (int degrees = 0; degrees < 360; degrees += 90) {
        const QPointF at = onDial(centre, radius + lineHeight * 0.7, degrees);
        painter.drawText(QRectF(at.x() - 20, at.y() - lineHeight / 2, 40, lineHeight),
                         Qt::AlignCenter, QString::number(degrees));
    }

    // Stored presets as small marks on the rim, the one being called larger.
    const auto target = m_model.presetTarget();
    for (int id : m_model.presetIds()) {
        const double pan = m_model.preset(id)->pan / 100.0;
        const bool called = target && *target == id;
        painter.setPen(Qt::NoPen);
        painter.setBrush(called ? kMoving : kPreset);
        painter.drawEllipse(onDial(centre, radius, pan), called ? 5.0 : 3.0, called ? 5.0 : 3.0);
    }

    const double pan = m_model.panDegrees();
    drawViewAndCamera(painter, centre, radius, 90 - pan, kWideViewDegrees / m_model.zoomFactor());

    painter.setPen(palette().text().color());
    painter.drawText(area.adjusted(10, 0, -10, -6), Qt::AlignBottom | Qt::AlignLeft,
                     QStringLiteral("%1°").arg(pan, 0, 'f', 2));
    QString motion = tr("still");
    if (target)
        motion = tr("to preset %1").arg(*target);
    else if (m_model.panDirection() != 0)
        motion = QStringLiteral("%1 %2°/s")
                     .arg(m_model.panDirection() > 0 ? tr("right") : tr("left"))
                     .arg(m_model.panRate(), 0, 'f', 0);
    drawMotionText(painter, area, motion, target || m_model.panRate() > 0);
}

void HeadPicture::drawSideView(QPainter &painter, const QRectF &area) const
{
    drawPanel(painter, area, tr("From the side: tilt"));
    const double lineHeight = painter.fontMetrics().height();
    const QRectF room = area.adjusted(10, lineHeight + 12, -10, -(lineHeight + 12));
    const double radius = std::min(room.width() * 0.6, room.height() / 2 - 1.5 * lineHeight);
    if (radius < 20)
        return;
    const QPointF pivot(room.left() + room.width() * 0.32, room.center().y());

    // The bracket and stand the head sits on, set back so the head can
    // look straight down past it.
    const double postX = pivot.x() - radius * 0.38;
    const double foot = pivot.y() + radius * 0.85;
    painter.setPen(QPen(kScale.lighter(130), 8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF{pivot, QPointF(postX, pivot.y()), QPointF(postX, foot)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(kScale.lighter(130));
    painter.drawRoundedRect(QRectF(postX - 22, foot, 44, 8), 3, 3);

    // The tilt range: +90 straight up to -90 straight down.
    painter.setPen(QPen(kScale, 1));
    painter.setBrush(Qt::NoBrush);
    const QRectF round(pivot.x() - radius, pivot.y() - radius, 2 * radius, 2 * radius);
    painter.drawArc(round, -90 * 16, 180 * 16);
    for (int degrees = -90; degrees <= 90; degrees += 15) {
        const double inner = radius - (degrees % 45 == 0 ? 9 : 4);
        painter.drawLine(onDial(pivot, inner, 90 - degrees), onDial(pivot, radius, 90 - degrees));
    }
    painter.setPen(palette().text().color());
    for (int degrees = -90; degrees <= 90; degrees += 45) {
        const QPointF at = onDial(pivot, radius + lineHeight, 90 - degrees);
        painter.drawText(QRectF(at.x() - 22, at.y() - lineHeight / 2, 44, lineHeight),
                         Qt::AlignCenter,
                         QStringLiteral("%1%2").arg(degrees > 0 ? "+" : "").arg(degrees));
    }

    const double tilt = m_model.tiltDegrees();
    drawViewAndCamera(painter, pivot, radius, tilt, kWideViewDegrees * 0.75 / m_model.zoomFactor());

    painter.setPen(palette().text().color());
    painter.drawText(area.adjusted(10, 0, -10, -6), Qt::AlignBottom | Qt::AlignLeft,
                     QStringLiteral("%1%2°").arg(tilt > 0 ? "+" : "").arg(tilt, 0, 'f', 2));
    QString motion = tr("still");
    if (m_model.presetTarget())
        motion = tr("to preset %1").arg(*m_model.presetTarget());
    else if (m_model.tiltDirection() != 0)
        motion = QStringLiteral("%1 %2°/s")
                     .arg(m_model.tiltDirection() > 0 ? tr("up") : tr("down"))
                     .arg(m_model.tiltRate(), 0, 'f', 0);
    drawMotionText(painter, area, motion, m_model.presetTarget() || m_model.tiltRate() > 0);
}

void HeadPicture::drawBar(QPainter &painter, const QRectF &area, const QString &title,
                          double fraction, int direction, const QString &value,
                          const QString &topLabel, const QString &bottomLabel) const
{
    drawPanel(painter, area, title);
    const double lineHeight = painter.fontMetrics().height();
    const QRectF column = area.adjusted(10, 2 * lineHeight + 14, -10, -(2 * lineHeight + 14));
    const QRectF track(column.center().x() - 11, column.top(), 22, column.height());
    if (track.height() < 20)
        return;

    painter.setPen(palette().text().color());
    painter.drawText(QRectF(area.left(), track.top() - lineHeight - 4, area.width(), lineHeight),
                     Qt::AlignCenter, topLabel);
    painter.drawText(QRectF(area.left(), track.bottom() + 4, area.width(), lineHeight),
                     Qt::AlignCenter, bottomLabel);

    painter.setPen(QPen(kScale, 1));
    painter.setBrush(palette().window());
    painter.drawRoundedRect(track, 5, 5);
    const double filled = track.height() * std::clamp(fraction, 0.0, 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(direction != 0 ? kMoving : kView);
    painter.drawRoundedRect(QRectF(track.left(), track.bottom() - filled, track.width(), filled), 5,
                            5);

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().text().color());
    const QString arrow = direction > 0   ? QStringLiteral(" ▲")
                          : direction < 0 ? QStringLiteral(" ▼")
                                          : QString();
    painter.drawText(area.adjusted(4, 0, -4, -6), Qt::AlignBottom | Qt::AlignHCenter,
                     value + arrow);
    font.setBold(false);
    painter.setFont(font);
}

} // namespace zelo::camsim
