// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QList>
#include <QProxyStyle>
#include <QSize>

#include <functional>

namespace zelo {

// An icon that is made the first time anyone draws it or asks for a pixmap
// or its size; until then it costs nothing. It counts as present throughout,
// and names the sizes given here without making itself.
QIcon deferredIcon(std::function<QIcon()> make, QList<QSize> sizes = {});

// The application's style, with its standard icons made only when first
// drawn. The menu bar asks for its overflow arrow as it is built, and the
// arrow's image alone loads every image format Qt has (GIF, ICO, JPEG)
// before the window can show; the arrow is drawn only in a window too
// narrow for its menus.
class DeferredIconStyle : public QProxyStyle
{
public:
    explicit DeferredIconStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

} // namespace zelo
