// SPDX-License-Identifier: MIT
#pragma once

#include "bytestepping.h"
#include "commandpresets.h"
#include "dialogs.h"
#include "frameregister.h"
#include "hauptcontrols.h"
#include "portcommands.h"
#include "portselection.h"
#include "serialcontrol.h"
#include "spokennotice.h"
#include "statusclock.h"
#include "transmit.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace zelo {

// The main window: owns its controls (built from the design tables) and the
// handlers, and wires each event to its one handler.
class HAUPT : public QMainWindow
{
    Q_OBJECT

public:
    // "End" ends the whole program unless `endProgram` says otherwise; the
    // boxes are shown over the window unless `boxes` answers them.
    explicit HAUPT(PortCommands::EndProgram endProgram = {}, Dialogs *boxes = nullptr);
    ~HAUPT() override;

    // Runs once before the window is first shown: one clock tick, then the
    // pending events twice, so the caption is never seen empty.
    void Form_Load();

    // The controls, by their design names.
    HauptControls ui;

    // The handlers, by subsystem.
    StatusClock &statusClock() { return *m_clock; }
    Transmit &transmit() { return *m_transmit; }
    PortCommands &portCommands() { return *m_portCommands; }
    PortSelection &portSelection() { return *m_portSelection; }

    // What the handlers tell an operator who hears the program.
    SpokenNotice &spokenNotice() { return *m_notice; }

protected:
    bool event(QEvent *event) override;

private:
    void wireEvents();
    void focusBackOnAControl();

    ModalDialogs m_modalDialogs;
    Dialogs &m_boxes;
    SpokenNotice *m_notice = nullptr;
    // The control that last had the focus.
    QPointer<QWidget> m_lastControl;
    std::unique_ptr<FrameRegister> m_frame;
    std::unique_ptr<StatusClock> m_clock;
    std::unique_ptr<Transmit> m_transmit;
    std::unique_ptr<CommandPresets> m_presets;
    std::unique_ptr<ByteStepping> m_stepping;
    std::unique_ptr<PortCommands> m_portCommands;
    std::unique_ptr<PortSelection> m_portSelection;
};

} // namespace zelo
