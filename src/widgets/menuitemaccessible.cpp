// SPDX-License-Identifier: MIT
#include "menuitemaccessible.h"

#include "accessiblefactory.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace zelo {

namespace {

// Name of the action property that holds the spoken name; the factory makes an interface only for
// actions where this property is a non-empty string.
constexpr char kSpokenName[] = "zeloSpokenName";

// A menu entry as Qt presents one, named by its spoken name.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The owner is the menu bar or menu the entry is shown on. Both are held by QPointer, so
    // isValid turns false once either one is deleted.
    MenuItemAccessible(QWidget *owner, QAction *action) : m_owner(owner), m_action(action) {}

    bool isValid() const override { return m_owner && m_action; }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        return m_owner ? m_owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_owner);
    }
    // An entry's only child is its submenu, at index 0. An entry without a submenu has no
    // children, as childCount and indexOfChild also show.
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && m_action->menu()
                   ? QAccessible::queryAccessibleInterface(m_action->menu())
                   : nullptr;
    }
    int childCount() const override { return m_action->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && m_action->menu() && child->object() == m_action->menu() ? 0 : -1;
    }
    // Only the submenu can be hit, and its rect is in screen coordinates, like this entry's rect.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    // The name comes from the spoken-name property, not from the caption shown on the screen, so a
    // caption such as "?" is read by that name instead.
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return m_action->property(kSpokenName).toString();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    // actionGeometry is relative to the owner, so it is shifted by the owner's origin on the
    // screen. For example, an entry at (40, 0) on a bar whose origin is at (100, 50) on the screen
    // gives a rect at (140, 50).
    QRect rect() const override
    {
        QRect place;
        if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
            place = bar->actionGeometry(m_action);
        else if (auto *menu = qobject_cast<QMenu *>(m_owner))
            place = menu->actionGeometry(m_action);
        return place.translated(m_owner->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    // The entry counts as focused while it is the active action of its bar or menu, which is how
    // keyboard moves through a menu show up.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_owner->isVisible() || !m_action->isVisible())
            state.invisible = true;
        QAction *active = nullptr;
        if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
            active = bar->activeAction();
        else if (auto *menu = qobject_cast<QMenu *>(m_owner))
            active = menu->activeAction();
        state.focusable = true;
        state.focused = active == m_action;
        state.disabled = !m_action->isEnabled();
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    // Each entry offers exactly one action: entries with a submenu open it, and all others are
    // pressed.
    QStringList actionNames() const override
    {
        return {m_action->menu() ? showMenuAction() : pressAction()};
    }
    // Disabled entries do nothing, and so does an action name that does not suit the entry's kind.
    // A submenu is opened by making the entry the active action of its owner.
    void doAction(const QString &actionName) override
    {
        if (!m_action->isEnabled())
            return;
        if (actionName == pressAction() && !m_action->menu()) {
            m_action->trigger();
        } else if (actionName == showMenuAction() && m_action->menu()) {
            if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
                bar->setActiveAction(m_action);
            else if (auto *menu = qobject_cast<QMenu *>(m_owner))
                menu->setActiveAction(m_action);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QWidget> m_owner;
    QPointer<QAction> m_action;
};

// Returns nullptr unless the object is a QAction with a spoken name and is asked for by its own
// class name. The entry is bound to the first menu bar or menu among the action's associated
// objects.
QAccessibleInterface *menuItemFactory(const QString &className, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    if (!action || className != QLatin1String(object->metaObject()->className()) ||
        action->property(kSpokenName).toString().isEmpty())
        return nullptr;
    // The menu bar or menu that shows the entry.
    for (QObject *shownOn : action->associatedObjects()) {
        if (qobject_cast<QMenuBar *>(shownOn) || qobject_cast<QMenu *>(shownOn))
            return new MenuItemAccessible(static_cast<QWidget *>(shownOn), action);
    }
    return nullptr;
}

} // namespace

// The factory is installed before the property is set, so the name is in place for any interface
// made from then on.
void setSpokenName(QAction *action, const QString &name)
{
    installFactoryOnce(menuItemFactory);
    action->setProperty(kSpokenName, name);
}

} // namespace zelo
