// SPDX-License-Identifier: MIT
#pragma once

#include "pictures.h"

#include <QPushButton>

namespace zelo {

// A push button that shows its picture centred with its caption below it.
// The picture keeps its size in screen pixels at every screen density.
class GraphicalButton : public QPushButton
{
    Q_OBJECT

public:
    GraphicalButton(Picture picture, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace zelo
