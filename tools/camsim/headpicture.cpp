// SPDX-License-Identifier: MIT
#include "headpicture.h"

#include "headmodel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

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

// Pixels: round the picture, between panels, inside a panel, above a
// panel's title, below its last line, between the angle and the motion.
constexpr double kMargin = 6;
constexpr double kGap = 8;
constexpr double kPadding = 10;
constexpr double kTitleTop = 6;
constexpr double kFootBottom = 6;
constexpr double kFootGap = 12;
// Below these a dial or a bar says too little to be drawn.
constexpr double kSmallestDial = 30;
constexpr double kShortestTrack = 30;

// Above a panel's drawing: its title.
double titleSpace(double line)
{
    return kTitleTop + line + 6;
}

// Below a view's drawing: the angle and the motion on one or two lines.
double footSpace(double line, int lines)
{
    return kFootBottom + lines * line + 6;
}

// Above and below a bar's track: the title and the top label, the bottom
// label and the value.
double barTextSpace(double line)
{
    return kTitleTop + 2 * line + 8 + 6;
}

// A view panel of the two-by-two layout with the smallest dial.
double leastViewHeight(double line)
{
    return titleSpace(line) + footSpace(line, 2) + 2 * (kSmallestDial + 2 * line);
}

// A bar panel of the two-by-two layout, its track twice the shortest drawn.
double leastBarHeight(double line)
{
    return 2 * barTextSpace(line) + 2 * kShortestTrack;
}

// From a dial's rim to the middle of its numbers.
double labelGap(const QFontMetricsF &metrics)
{
    return std::max(metrics.height(), metrics.horizontalAdvance(QStringLiteral("270"))) / 2 + 3;
}

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

QString angleText(double pan)
{
    return QStringLiteral("%1°").arg(pan, 0, 'f', 2);
}

QString tiltText(double tilt)
{
    return QStringLiteral("%1%2°").arg(tilt > 0 ? "+" : "").arg(tilt, 0, 'f', 2);
}

QString presetText(int id)
{
    return HeadPicture::tr("to preset %1").arg(id);
}

// A turn one way or the other: `more` for a positive direction.
QString turnText(int direction, double rate, const QString &more, const QString &less)
{
    return QStringLiteral("%1 %2°/s").arg(direction > 0 ? more : less).arg(rate, 0, 'f', 0);
}

QString panMotion(int direction, double rate)
{
    return turnText(direction, rate, HeadPicture::tr("right"), HeadPicture::tr("left"));
}

QString tiltMotion(int direction, double rate)
{
    return turnText(direction, rate, HeadPicture::tr("up"), HeadPicture::tr("down"));
}

// What an axis does: travels to a preset, turns, or stands still.
QString motionText(std::optional<int> target, int direction, const QString &turning)
{
    if (target)
        return presetText(*target);
    return direction != 0 ? turning : HeadPicture::tr("still");
}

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
    // The narrow layout shortens the panels' titles; these say them whole.
    setAccessibleName(tr("The head"));
    setAccessibleDescription(tr("From above: pan; from the side: tilt; the zoom and the focus "
                                "of the lens"));
}

double HeadPicture::widestAngle() const
{
    const QFontMetricsF metrics(font(), this);
    double widest = 0;
    for (const QString &angle : {angleText(359.99), tiltText(-89.99), tiltText(89.99)})
        widest = std::max(widest, metrics.horizontalAdvance(angle));
    return widest;
}

double HeadPicture::widestMotion() const
{
    const QFontMetricsF metrics(font(), this);
    double widest = 0;
    for (const QString &motion : {tr("still"), presetText(255), panMotion(1, 100),
                                  panMotion(-1, 100), tiltMotion(1, 100), tiltMotion(-1, 100)})
        widest = std::max(widest, metrics.horizontalAdvance(motion));
    return widest;
}

double HeadPicture::oneLineFoot() const
{
    return widestAngle() + kFootGap + widestMotion();
}

int HeadPicture::footLines(const QRectF &area) const
{
    return area.width() - 2 * kPadding >= m_widths.oneLineFoot ? 1 : 2;
}

// The narrowest view panel of the two-by-two layout: short titles, the angle
// above the motion, and dials still large enough to read.
double HeadPicture::shortViewWidth() const
{
    const QFontMetricsF metrics(font(), this);
    const QFontMetricsF boldMetrics(boldFont(font()), this);
    const double dial = 2 * (kSmallestDial + labelGap(metrics) + metrics.height());
    return 2 * kPadding + std::max({boldMetrics.horizontalAdvance(tr("Pan")),
                                    boldMetrics.horizontalAdvance(tr("Tilt")), widestAngle(),
                                    widestMotion(), dial});
}

QSize HeadPicture::minimumSizeHint() const
{
    const QFontMetricsF metrics(font(), this);
    const double line = metrics.height();
    const double views = leastViewHeight(line);
    const double bars = leastBarHeight(line);
    return {int(std::ceil(2 * shortViewWidth() + kGap + 2 * kMargin)),
            int(std::ceil(views + kGap + bars + 2 * kMargin))};
}

void HeadPicture::paintEvent(QPaintEvent *)
{
    m_captions.clear();
    m_widths = {widestMotion(), oneLineFoot()};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());

    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QFontMetricsF boldMetrics(boldFont(font()), this);
    const double wideView =
        2 * kPadding +
        std::max({boldMetrics.horizontalAdvance(tr("From above: pan")),
                  boldMetrics.horizontalAdvance(tr("From the side: tilt")), m_widths.oneLineFoot});
    const double barWidth = std::clamp(area.width() * 0.11, 70.0, 110.0);
    const double rowView = (area.width() - 2 * barWidth - 3 * kGap) / 2;
    QRectF top, side, zoom, focus;
    if (rowView >= wideView) {
        top = QRectF(area.left(), area.top(), rowView, area.height());
        side = top.translated(rowView + kGap, 0);
        zoom = QRectF(side.right() + kGap, area.top(), barWidth, area.height());
        focus = zoom.translated(barWidth + kGap, 0);
    } else {
        // Two above two: the dials above, the lens's bars below them.
        // The dials get the larger share, the bars at least their texts and
        // a short track while the dials keep their least height.
        const double line = QFontMetricsF(font(), this).height();
        const double half = (area.width() - kGap) / 2;
        const double bars = leastBarHeight(line);
        const double views =
            std::max(leastViewHeight(line),
                     std::min(area.height() - kGap - bars, (area.height() - kGap) * 0.62));
        top = QRectF(area.left(), area.top(), half, views);
        side = top.translated(half + kGap, 0);
        zoom = QRectF(area.left(), top.bottom() + kGap, half, area.bottom() - top.bottom() - kGap);
        focus = zoom.translated(half + kGap, 0);
    }
    drawTopView(painter, top);
    drawSideView(painter, side);
    const double zoomFraction = double(m_model.zoom()) / HeadModel::kLensSteps;
    drawBar(painter, zoom, tr("Zoom"), zoomFraction, m_model.zoomDirection(),
            QStringLiteral("%1×").arg(m_model.zoomFactor(), 0, 'f', 1),
            QStringLiteral("%1×").arg(HeadModel::kMaxZoom, 0, 'f', 0), QStringLiteral("1×"));
    const double focusFraction = double(m_model.focus()) / HeadModel::kLensSteps;
    drawBar(painter, focus, tr("Focus"), focusFraction, m_model.focusDirection(),
            QString::number(m_model.focus()), tr("far"), tr("near"));
}

void HeadPicture::drawCaption(QPainter &painter, const QRectF &room, int flags, const QString &text)
{
    QRectF drawn;
    painter.drawText(room, flags, text, &drawn);
    m_captions.append({text, painter.font(), room, drawn, m_panel});
}

void HeadPicture::drawPanel(QPainter &painter, const QRectF &area, const QString &title,
                            const QString &shortTitle)
{
    m_panel = area;
    painter.setPen(QPen(palette().mid().color(), 1));
    painter.setBrush(palette().base());
    painter.drawRoundedRect(area, 8, 8);
    const QFont font = painter.font();
    painter.setFont(boldFont(font));
    painter.setPen(palette().text().color());
    const QRectF room(area.left() + kPadding, area.top() + kTitleTop, area.width() - 2 * kPadding,
                      painter.fontMetrics().height());
    const bool fits = QFontMetricsF(painter.font(), this).horizontalAdvance(title) <= room.width();
    drawCaption(painter, room, Qt::AlignTop | Qt::AlignLeft, fits ? title : shortTitle);
    painter.setFont(font);
}

void HeadPicture::drawFoot(QPainter &painter, const QRectF &area, const QString &angle,
                           const QString &motion, bool moving)
{
    const double line = painter.fontMetrics().height();
    const int lines = footLines(area);
    const QRectF foot(area.left() + kPadding, area.bottom() - kFootBottom - lines * line,
                      area.width() - 2 * kPadding, lines * line);
    painter.setPen(palette().text().color());
    const QColor motionColour = moving ? kMoving : palette().placeholderText().color();
    if (lines == 1) {
        const double motionWidth = m_widths.motion;
        drawCaption(painter, foot.adjusted(0, 0, -(motionWidth + kFootGap), 0),
                    Qt::AlignVCenter | Qt::AlignLeft, angle);
        painter.setPen(motionColour);
        drawCaption(painter, foot.adjusted(foot.width() - motionWidth, 0, 0, 0),
                    Qt::AlignVCenter | Qt::AlignRight, motion);
    } else {
        drawCaption(painter, QRectF(foot.topLeft(), QSizeF(foot.width(), line)),
                    Qt::AlignVCenter | Qt::AlignLeft, angle);
        painter.setPen(motionColour);
        drawCaption(painter, QRectF(foot.left(), foot.top() + line, foot.width(), line),
                    Qt::AlignVCenter | Qt::AlignLeft, motion);
    }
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

void HeadPicture::drawTopView(QPainter &painter, const QRectF &area)
{
    drawPanel(painter, area, tr("From above: pan"), tr("Pan"));
    const QFontMetricsF metrics = QFontMetricsF(painter.font(), this);
    const double line = metrics.height();
    const QRectF dial =
        area.adjusted(kPadding, titleSpace(line), -kPadding, -footSpace(line, footLines(area)));
    // The scale's numbers stand round the rim, inside the panel.
    const double gap = labelGap(metrics);
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("270"));
    const double radius =
        std::min(dial.width() / 2 - gap - labelWidth / 2, dial.height() / 2 - gap - line / 2);
    const double pan = m_model.panDegrees();
    const auto target = m_model.presetTarget();
    const QString motion = motionText(target, m_model.panDirection(),
                                      panMotion(m_model.panDirection(), m_model.panRate()));
    drawFoot(painter, area, angleText(pan), motion, target || m_model.panRate() > 0);
    if (radius < kSmallestDial)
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
        const QPointF at = onDial(centre, radius + gap, degrees);
        drawCaption(painter, QRectF(at.x() - labelWidth, at.y() - line / 2, 2 * labelWidth, line),
                    Qt::AlignCenter, QString::number(degrees));
    }

    // Stored presets as small marks on the rim, the one being called larger.
    for (int id : m_model.presetIds()) {
        const double presetPan = m_model.preset(id)->pan / 100.0;
        const bool called = target && *target == id;
        painter.setPen(Qt::NoPen);
        painter.setBrush(called ? kMoving : kPreset);
        painter.drawEllipse(onDial(centre, radius, presetPan), called ? 5.0 : 3.0,
                            called ? 5.0 : 3.0);
    }

    drawViewAndCamera(painter, centre, radius, 90 - pan, kWideViewDegrees / m_model.zoomFactor());
}

void HeadPicture::drawSideView(QPainter &painter, const QRectF &area)
{
    drawPanel(painter, area, tr("From the side: tilt"), tr("Tilt"));
    const QFontMetricsF metrics = QFontMetricsF(painter.font(), this);
    const double line = metrics.height();
    const QRectF room =
        area.adjusted(kPadding, titleSpace(line), -kPadding, -footSpace(line, footLines(area)));
    const double tilt = m_model.tiltDegrees();
    const QString motion = motionText(m_model.presetTarget(), m_model.tiltDirection(),
                                      tiltMotion(m_model.tiltDirection(), m_model.tiltRate()));
    drawFoot(painter, area, tiltText(tilt), motion,
             m_model.presetTarget() || m_model.tiltRate() > 0);

    // The stand reaches 0.38 radius and its foot's half width left of the
    // pivot, the scale's numbers a label gap and half a label right of the arc.
    const double gap = labelGap(metrics);
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("+90"));
    const double footHalf = 22;
    const double radius = std::min((room.width() - footHalf - gap - labelWidth / 2) / 1.38,
                                   room.height() / 2 - gap - line / 2);
    if (radius < kSmallestDial)
        return;
    const double reach = 1.38 * radius + footHalf + gap + labelWidth / 2;
    const QPointF pivot(room.left() + (room.width() - reach) / 2 + 0.38 * radius + footHalf,
                        room.center().y());

    // The bracket and stand the head sits on, set back so the head can
    // look straight down past it.
    const double postX = pivot.x() - radius * 0.38;
    const double foot = pivot.y() + radius * 0.85;
    painter.setPen(QPen(kScale.lighter(130), 8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF{pivot, QPointF(postX, pivot.y()), QPointF(postX, foot)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(kScale.lighter(130));
    painter.drawRoundedRect(QRectF(postX - footHalf, foot, 2 * footHalf, 8), 3, 3);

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
        const QPointF at = onDial(pivot, radius + gap, 90 - degrees);
        drawCaption(painter, QRectF(at.x() - labelWidth, at.y() - line / 2, 2 * labelWidth, line),
                    Qt::AlignCenter,
                    QStringLiteral("%1%2").arg(degrees > 0 ? "+" : "").arg(degrees));
    }

    drawViewAndCamera(painter, pivot, radius, tilt, kWideViewDegrees * 0.75 / m_model.zoomFactor());
}

void HeadPicture::drawBar(QPainter &painter, const QRectF &area, const QString &title,
                          double fraction, int direction, const QString &value,
                          const QString &topLabel, const QString &bottomLabel)
{
    drawPanel(painter, area, title, title);
    const double line = painter.fontMetrics().height();
    const QRectF column =
        area.adjusted(kPadding, barTextSpace(line), -kPadding, -barTextSpace(line));
    const QRectF track(column.center().x() - 11, column.top(), 22, column.height());

    QFont font = painter.font();
    painter.setFont(boldFont(font));
    painter.setPen(palette().text().color());
    const QString arrow = direction > 0   ? QStringLiteral(" ▲")
                          : direction < 0 ? QStringLiteral(" ▼")
                                          : QString();
    drawCaption(painter,
                QRectF(area.left() + 4, area.bottom() - kFootBottom - line, area.width() - 8, line),
                Qt::AlignVCenter | Qt::AlignHCenter, value + arrow);
    painter.setFont(font);
    if (track.height() < kShortestTrack)
        return;

    drawCaption(painter, QRectF(area.left() + 4, track.top() - line - 4, area.width() - 8, line),
                Qt::AlignCenter, topLabel);
    drawCaption(painter, QRectF(area.left() + 4, track.bottom() + 4, area.width() - 8, line),
                Qt::AlignCenter, bottomLabel);

    painter.setPen(QPen(kScale, 1));
    painter.setBrush(palette().window());
    painter.drawRoundedRect(track, 5, 5);
    const double filled = track.height() * std::clamp(fraction, 0.0, 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(direction != 0 ? kMoving : kView);
    painter.drawRoundedRect(QRectF(track.left(), track.bottom() - filled, track.width(), filled), 5,
                            5);
}

} // namespace zelo::camsim
