// SPDX-License-Identifier: MIT
#pragma once

#include <QScrollBar>

namespace zelo {

// A horizontal scroll bar used as a speed control: every key, the wheel and
// the thumb go one way (right and up are faster), and the bar shows the
// keyboard focus the way the style shows it on a slider.
class SpeedBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit SpeedBar(QWidget *parent);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zelo
