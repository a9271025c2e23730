// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace zelo::camsim {
class HeadModel;

// Draws the head as it stands: from above (pan), from the side (tilt), and
// the zoom and focus of the lens.
class HeadPicture : public QWidget
{
    Q_OBJECT

public:
    explicit HeadPicture(const HeadModel &model, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {760, 300}; }
    QSize minimumSizeHint() const override { return {300, 220}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawPanel(QPainter &painter, const QRectF &area, const QString &title) const;
    void drawTopView(QPainter &painter, const QRectF &area) const;
    void drawSideView(QPainter &painter, const QRectF &area) const;
    void drawBar(QPainter &painter, const QRectF &area, const QString &title, double fraction,
                 int direction, const QString &value, const QString &topLabel,
                 const QString &bottomLabel) const;
    void drawViewAndCamera(QPainter &painter, QPointF pivot, double radius, double aimDegrees,
                           double viewDegrees) const;
    void drawCamera(QPainter &painter, double length, double width) const;
    void drawMotionText(QPainter &painter, const QRectF &area, const QString &text,
                        bool moving) const;

    const HeadModel &m_model;
};

} // namespace zelo::camsim
