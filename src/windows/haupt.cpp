// SPDX-License-Identifier: MIT
#include "haupt.h"

#include "hauptdesign.h"
#include "hilfe1.h"
#include "menukeys.h"

#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace zelo {

namespace {

void endWholeProgram()
{
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

} // namespace

HAUPT::HAUPT(PortCommands::EndProgram endProgram, Dialogs *boxes)
    : m_modalDialogs(this), m_boxes(boxes ? *boxes : m_modalDialogs)
{
    ui.build(*this);
    m_notice = new SpokenNotice(this);
    new MenuKeys(*this);

    m_frame = std::make_unique<FrameRegister>(ui.Text_B0);
    m_clock = std::make_unique<StatusClock>(*this, *ui.Timer1, *ui.MSComm1, *ui.MENUE_PORT,
                                            *ui.MENUE_OPEN, *ui.MENUE_CLOSE);
    m_transmit = std::make_unique<Transmit>(*m_frame, *ui.Text1, *ui.MSComm1, *m_clock, m_boxes);
    m_presets = std::make_unique<CommandPresets>(*m_frame, *ui.HScroll_SPEED_H, *ui.HScroll_SPEED_V,
                                                 *ui.Frame_ZELO, *m_transmit);
    m_stepping = std::make_unique<ByteStepping>(*m_frame, *m_transmit, m_boxes);
    m_portCommands = std::make_unique<PortCommands>(
        *ui.MSComm1, *m_clock, endProgram ? std::move(endProgram) : endWholeProgram);
    m_portSelection = std::make_unique<PortSelection>(*ui.MSComm1, m_boxes);
    wireEvents();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && ui.client->isAncestorOf(now))
            m_lastControl = now;
    });
    m_clock->announceThrough(*m_notice);
    m_transmit->announceThrough(*m_notice);
    m_presets->announceThrough(*m_notice);
    m_stepping->announceThrough(*m_notice);
    m_portCommands->announceThrough(*m_notice);

    ui.Timer1->start(design::kTimerStartMs);
}

HAUPT::~HAUPT() = default;

void HAUPT::wireEvents()
{
    connect(ui.Command_ZELO_TX, &QPushButton::clicked, this,
            [this] { m_transmit->Command_ZELO_TX_Click(); });
    for (std::size_t i = 0; i < ui.Command1_ZELO.size(); ++i)
        connect(ui.Command1_ZELO[i], &QAbstractButton::clicked, this,
                [this, i] { m_presets->Command1_ZELO_Click(qint16(i)); });
    for (int i = 0; i < kFrameLength; ++i) {
        connect(ui.Command_PLUS[i], &QPushButton::clicked, this,
                [this, i] { m_stepping->Command_PLUS_Click(qint16(i)); });
        connect(ui.Command_MINUS[i], &QPushButton::clicked, this,
                [this, i] { m_stepping->Command_MINUS_Click(qint16(i)); });
    }
    connect(ui.Timer1, &QTimer::timeout, this, [this] { m_clock->Timer1_Timer(); });
    connect(ui.MENUE_END, &QAction::triggered, this, [this] { m_portCommands->MENUE_END_Click(); });
    connect(ui.MENUE_OPEN, &QAction::triggered, this,
            [this] { m_portCommands->MENUE_OPEN_Click(); });
    connect(ui.MENUE_CLOSE, &QAction::triggered, this,
            [this] { m_portCommands->MENUE_CLOSE_Click(); });
    connect(ui.MENUE_PORT, &QAction::triggered, this,
            [this] { m_portSelection->MENUE_PORT_Click(); });
    connect(ui.PORTSCAN, &QAction::triggered, this, [this] { m_portSelection->PORTSCAN_Click(); });
    connect(ui.Settings, &QAction::triggered, this, [this] { m_portSelection->Settings_Click(); });
    connect(ui.CommandHILFE1, &QPushButton::clicked, this, &HelpWindow::CommandHILFE1_Click);
    connect(ui.MENUE_HILFE, &QAction::triggered, this, &HelpWindow::MENUE_HILFE_Click);
}

bool HAUPT::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &HAUPT::focusBackOnAControl);
    return QMainWindow::event(event);
}

// Back from a box or the help window opened from the menu bar, Qt gives the
// focus to the menu bar, which no longer shows it: the keys reach no
// control and a screen reader names only the window. The focus goes back
// to the control that had it. Where Qt did put it back on a control, a
// screen reader is told again, as it may have been told before it heard
// of the window.
void HAUPT::focusBackOnAControl()
{
    if (!isActiveWindow() || QApplication::activePopupWidget() || menuBar()->activeAction())
        return;
    QWidget *focused = QApplication::focusWidget();
    if ((!focused || focused == menuBar()) && m_lastControl) {
        m_lastControl->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (focused && focused != menuBar()) {
        QAccessibleEvent focus(focused, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void HAUPT::Form_Load()
{
    m_clock->Timer1_Timer();
    // The new window's posted work (layout, polish) runs before it is shown.
    // It is not visible yet, so no click can arrive in these passes; the one
    // handler that may run is a Timer1 tick, which only rewrites the caption
    // and the menu items and lets no events run itself, so nothing nests.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace zelo
