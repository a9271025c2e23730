// SPDX-License-Identifier: MIT
#include "deferredicon.h"

#include <QIconEngine>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace zelo {

namespace {

// Keeps the maker until first use. made() runs the maker once, keeps the result and drops the
// maker; every later query is passed on to the made icon.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(std::function<QIcon()> make, QList<QSize> sizes)
        : m_make(std::move(make)), m_sizes(std::move(sizes))
    {}

    QIconEngine *clone() const override
    {
        // If the icon is already made, the copy takes it, since the maker is null by then;
        // otherwise each copy makes its own icon on first use.
        auto *copy = new DeferredIconEngine(m_make, m_sizes);
        copy->m_made = m_made;
        return copy;
    }
    // Reports that the icon is present without making it, so a check for an icon costs nothing.
    bool isNull() override { return false; }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // Sizes given up front answer this without making the icon; with none given, the icon is
        // made so it can be asked.
        return m_sizes.isEmpty() ? made().availableSizes(mode, state) : m_sizes;
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return made().pixmap(size, scale, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    const QIcon &made()
    {
        if (!m_made) {
            m_made = m_make();
            // Dropping the maker releases whatever it captured once the icon exists.
            m_make = nullptr;
        }
        return *m_made;
    }

    std::function<QIcon()> m_make;
    QList<QSize> m_sizes;
    std::optional<QIcon> m_made;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> make, QList<QSize> sizes)
{
    return QIcon(new DeferredIconEngine(std::move(make), std::move(sizes)));
}

DeferredIconStyle::DeferredIconStyle(QStyle *base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    // An option lives only as long as the call: such an icon is made now.
    if (option)
        return QProxyStyle::standardIcon(icon, option, widget);
    // If the base style is deleted before the first draw, its QPointer is null and the icon comes
    // out empty; if the widget is gone, the call gets a null widget.
    return deferredIcon(
        [style = QPointer<const QStyle>(baseStyle()), owner = QPointer<const QWidget>(widget),
         icon] { return style ? style->standardIcon(icon, nullptr, owner) : QIcon(); });
}

} // namespace zelo
