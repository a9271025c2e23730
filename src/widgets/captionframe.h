// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>

namespace zelo {

// A frame of the main window: a thin rounded border whose caption sits on
// its top edge, the edge staying put whether the caption is empty or not.
// It draws itself, so the controls inside keep the style's own drawing.
class CaptionFrame : public QGroupBox
{
public:
    CaptionFrame(const QString &caption, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect captionRoom() const;
};

} // namespace zelo
