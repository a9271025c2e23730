// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QMainWindow;

namespace zelo {

// The keys that open the menu bar from anywhere in the window: F10, and Alt
// pressed and released alone. Both put the menu bar at the keys on its
// first menu, as a lone Alt does in Qt; the arrow keys walk it, Alt again or
// Escape leaves it. Qt's own Alt toggles a state that other keys and windows
// can leave stale, so that a press sometimes opened nothing: here a press
// opens the menu bar whatever came before.
class MenuKeys : public QObject
{
    Q_OBJECT

public:
    explicit MenuKeys(QMainWindow &window);

    // Puts the menu bar at the keys, on its first menu.
    void openMenuBar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool windowTakesKeys() const;

    QMainWindow &m_window;
    bool m_altAlone = false;
    bool m_opening = false;
};

} // namespace zelo
