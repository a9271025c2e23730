// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QWidget>

namespace zelo::camsim {
class HeadModel;

// Draws the head as it stands: from above (pan), from the side (tilt), and
// the zoom and focus of the lens. Wide, the four panels stand in a row;
// narrow, beside another program's window, two above two, with short titles
// and the angle above the motion.
class HeadPicture : public QWidget
{
    Q_OBJECT

public:
    explicit HeadPicture(const HeadModel &model, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {760, 300}; }
    QSize minimumSizeHint() const override;

    // A text as the picture last painted it: the room it was given, the
    // place its letters took, and the panel around it. Nothing may be cut
    // off or drawn over another text at any size the window can have.
    struct Caption {
        QString text;
        QFont font;
        QRectF room;
        QRectF drawn;
        QRectF panel;
    };
    const QList<Caption> &captions() const { return m_captions; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The panels' texts at their widest, which decide the layout so that it
    // does not change as the head moves.
    double widestAngle() const;
    double widestMotion() const;
    double oneLineFoot() const;
    double shortViewWidth() const;
    int footLines(const QRectF &area) const;

    void drawCaption(QPainter &painter, const QRectF &room, int flags, const QString &text);
    void drawPanel(QPainter &painter, const QRectF &area, const QString &title,
                   const QString &shortTitle);
    void drawFoot(QPainter &painter, const QRectF &area, const QString &angle,
                  const QString &motion, bool moving);
    void drawTopView(QPainter &painter, const QRectF &area);
    void drawSideView(QPainter &painter, const QRectF &area);
    void drawBar(QPainter &painter, const QRectF &area, const QString &title, double fraction,
                 int direction, const QString &value, const QString &topLabel,
                 const QString &bottomLabel);
    void drawViewAndCamera(QPainter &painter, QPointF pivot, double radius, double aimDegrees,
                           double viewDegrees) const;
    void drawCamera(QPainter &painter, double length, double width) const;

    const HeadModel &m_model;
    // The widths above, measured once for each paint.
    struct PaintWidths {
        double motion = 0;
        double oneLineFoot = 0;
    } m_widths;
    QRectF m_panel; // the one being drawn
    QList<Caption> m_captions;
};

} // namespace zelo::camsim
