// SPDX-License-Identifier: MIT
#include "frameaccessible.h"

#include "accessiblefactory.h"

#include <QAccessibleWidget>
#include <QGroupBox>

namespace zelo {

namespace {

// Qt announces every new caption of a group box as a change of its name;
// this interface makes the name hold that caption.
class FrameAccessible : public QAccessibleWidget
{
public:
    explicit FrameAccessible(QGroupBox *frame) : QAccessibleWidget(frame, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *frame = static_cast<const QGroupBox *>(widget());
        const QString caption = frame->title();
        switch (t) {
        case QAccessible::Name: {
            const QString name = frame->accessibleName();
            if (name.isEmpty())
                return caption;
            if (caption.isEmpty() || name.contains(caption))
                return name;
            return name + QLatin1Char(' ') + caption;
        }
        case QAccessible::Description:
            return frame->accessibleDescription().isEmpty() ? frame->toolTip()
                                                            : frame->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *frameFactory(const QString &className, QObject *object)
{
    // A checkable frame is a check box to a screen reader: Qt's own serves it.
    auto *frame = qobject_cast<QGroupBox *>(object);
    if (className == QLatin1String(QGroupBox::staticMetaObject.className()) && frame &&
        !frame->isCheckable())
        return new FrameAccessible(frame);
    return nullptr;
}

} // namespace

void installFrameAccessibility()
{
    installFactoryOnce(frameFactory);
}

} // namespace zelo
