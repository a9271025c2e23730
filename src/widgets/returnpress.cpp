// SPDX-License-Identifier: MIT
#include "returnpress.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace zelo {

namespace {

class ReturnPress : public QObject
{
public:
    // The filter is parented to the button, so it is deleted along with the button.
    explicit ReturnPress(QAbstractButton *button) : QObject(button), m_button(button) {}

protected:
    // Return and Enter are taken only with no modifier besides the keypad one. They are consumed
    // even when held down or when the button is disabled, so they never reach a default button.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool pressKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!pressKey || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        // Held down, it presses once, as Space does.
        if (!key->isAutoRepeat() && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QAbstractButton *m_button;
};

} // namespace

// Each call installs one more filter object on the button.
void pressOnReturn(QAbstractButton *button)
{
    button->installEventFilter(new ReturnPress(button));
}

} // namespace zelo
