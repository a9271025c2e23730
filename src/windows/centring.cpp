// SPDX-License-Identifier: MIT
#include "centring.h"

#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zelo {

namespace {

QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void centreFrame(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                              window->frameGeometry().size(), available);
    // A window larger than the screen keeps its title bar reachable. A top-level
    // window's position is that of its frame.
    window->move(std::max(centred.left(), available.left()),
                 std::max(centred.top(), available.top()));
}

// How long after its first paint a window waits for the window manager's
// frame. Without decorations (or maximised under some window managers) a
// window never gets one; a frame that turns up later, say when the operator
// un-maximises the window, must not move it back to the centre.
constexpr int kFrameWaitMs = 2000;

// Watches a window until its frame is known, then centres it once more. The
// window manager tells the frame's size only after the window is shown, and
// Qt sends no event of its own for it: it is looked for with each of the
// first events a shown window gets.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Paint && !m_waiting) {
            m_waiting = true;
            QTimer::singleShot(kFrameWaitMs, this, &QObject::deleteLater);
        }
        // Maximised or full screen, the window is where the operator wants it.
        if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            m_window->removeEventFilter(this);
            deleteLater();
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            if (m_pending || frameMargins(m_window) == m_margins)
                break;
            if (event->type() == QEvent::Paint) {
                // A paint event is no place to move the window from.
                m_pending = true;
                QTimer::singleShot(0, this, &FrameWatch::centreAgain);
            } else {
                centreAgain();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void centreAgain()
    {
        m_pending = false;
        m_margins = frameMargins(m_window);
        centreFrame(m_window);
        if (!m_margins.isNull())
            deleteLater(); // framed and centred: the window is the operator's now
    }

    QWidget *m_window;
    QMargins m_margins;
    bool m_pending = false;
    bool m_waiting = false;
};

} // namespace

QObject *centreOnScreen(QWidget *window)
{
    centreFrame(window);
    return new FrameWatch(window);
}

} // namespace zelo
