// SPDX-License-Identifier: MIT
#include "menukeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

namespace zelo {

namespace {

// Alt pressed with no other modifier held.
bool isLoneAlt(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Alt &&
           !(key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier));
}

// Keys go to the focus widget, or to the active window if nothing has the focus.
QObject *keyReceiver()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

} // namespace

MenuKeys::MenuKeys(QMainWindow &window) : QObject(&window), m_window(window)
{
    qApp->installEventFilter(this);
}

void MenuKeys::openMenuBar()
{
    // The menu bar enters its keyboard mode on a lone Alt, which it sees as
    // a shortcut override and then the key's release, and leaves it on the
    // next one; a state left over may take the first for the second, so it
    // is tried twice.
    QMenuBar *bar = m_window.menuBar();
    m_opening = true;
    for (int attempt = 0; attempt < 2 && !bar->activeAction(); ++attempt) {
        // A key event for Alt reports Alt among its modifiers by itself.
        QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &release);
    }
    m_opening = false;
}

// The window is the one at the keyboard, with neither a menu open over it
// nor its menu bar at the keys: there Alt closes the menu bar as Qt has it.
bool MenuKeys::windowTakesKeys() const
{
    return QApplication::activeWindow() == &m_window && !QApplication::activePopupWidget() &&
           !m_window.menuBar()->hasFocus();
}

bool MenuKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (m_opening)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::FocusOut:
        m_altAlone = false;
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        // Every event of the program passes here: only keys are looked at.
        return false;
    }
    // Each key reaches the filter once for every object it passes on its way
    // up; only the first counts.
    if (watched != keyReceiver())
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Taken here, Alt never reaches the menu bar's own handling.
        const auto *key = static_cast<QKeyEvent *>(event);
        return isLoneAlt(key) && windowTakesKeys();
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_altAlone = isLoneAlt(key) && !key->isAutoRepeat() && windowTakesKeys();
        if (key->key() == Qt::Key_F10 && !(key->modifiers() & ~Qt::KeypadModifier) &&
            windowTakesKeys()) {
            openMenuBar();
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Alt || key->isAutoRepeat())
            return false;
        const bool open = m_altAlone && windowTakesKeys();
        m_altAlone = false;
        if (open)
            openMenuBar();
        return open;
    }
    default:
        return false;
    }
}

} // namespace zelo
