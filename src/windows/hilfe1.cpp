// SPDX-License-Identifier: MIT
#include "hilfe1.h"

#include "centring.h"
#include "helptable.h"
#include "helptableaccessible.h"
#include "twips.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace zelo {

namespace {

constexpr int kClientWidthTwips = 9288;
constexpr int kClientHeightTwips = 10824;

QPointer<HILFE1> &current()
{
    static QPointer<HILFE1> window;
    return window;
}

} // namespace

HILFE1::HILFE1() : QWidget(nullptr), m_picture(HelpTable::paint())
{
    setObjectName(QLatin1String(kHelpWindowObjectName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Form1"));
    setFocusPolicy(Qt::StrongFocus);
    resize(Twips::onScreen(screen()).size(kClientWidthTwips, kClientHeightTwips));
    centreOnScreen(this);
}

HILFE1::~HILFE1() = default;

HILFE1 *HILFE1::instance()
{
    return current().data();
}

HILFE1 *HILFE1::ensureInstance()
{
    if (!current())
        current() = new HILFE1;
    return current().data();
}

void HILFE1::paintEvent(QPaintEvent *event)
{
    // Shown in unscaled image pixels: on a HiDPI screen the picture keeps its
    // 762 x 893 device pixels and more of it fits into the window.
    const qreal ratio = devicePixelRatioF();
    if (m_picture.devicePixelRatio() != ratio)
        m_picture.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPointF(0, 0), m_picture);
}

void HILFE1::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int lastRow = HelpTable::kRowCount - 1;
    const int lastColumn = HelpTable::kColumnCount - 1;
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Up:
        moveTo(m_row - 1, m_column);
        return;
    case Qt::Key_Down:
        moveTo(m_row + 1, m_column);
        return;
    case Qt::Key_Left:
        moveTo(m_row, m_column - 1);
        return;
    case Qt::Key_Right:
        moveTo(m_row, m_column + 1);
        return;
    case Qt::Key_Home:
        moveTo(control ? 0 : m_row, 0);
        return;
    case Qt::Key_End:
        moveTo(control ? lastRow : m_row, lastColumn);
        return;
    case Qt::Key_PageUp:
        moveTo(0, m_column);
        return;
    case Qt::Key_PageDown:
        moveTo(lastRow, m_column);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void HILFE1::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // After Qt has told a screen reader that the window took the focus.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            focusHelpTableCell(this, m_row, m_column);
    });
}

// At the table's edges the cell stays where it is, and is read again.
void HILFE1::moveTo(int row, int column)
{
    m_row = std::clamp(row, 0, HelpTable::kRowCount - 1);
    m_column = std::clamp(column, 0, HelpTable::kColumnCount - 1);
    focusHelpTableCell(this, m_row, m_column);
}

void HILFE1::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    Form_DblClick();
}

void HILFE1::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Forget it at once: it is deleted later, and an opener must not revive it meanwhile.
    if (event->isAccepted() && current() == this)
        current() = nullptr;
}

void HILFE1::Form_DblClick()
{
    close();
}

namespace HelpWindow {

void CommandHILFE1_Click()
{
    HILFE1 *window = HILFE1::ensureInstance();
    // A window already open may lie behind others; a new one comes up in front anyway.
    if (window->isVisible())
        window->raise();
    window->show();
    window->activateWindow();
    window->setFocus(Qt::ActiveWindowFocusReason);
}

void MENUE_HILFE_Click()
{
    if (HILFE1 *open = HILFE1::instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    QPointer<HILFE1> window = HILFE1::ensureInstance();
    window->setWindowModality(Qt::ApplicationModal);
    // A local event loop rather than a blocking call, so every other timer and
    // the rest of the program keep being served while the window is open.
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    window->activateWindow();
    window->setFocus(Qt::ActiveWindowFocusReason);
    if (window)
        loop.exec(QEventLoop::DialogExec);
}

} // namespace HelpWindow

} // namespace zelo
