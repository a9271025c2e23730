// SPDX-License-Identifier: MIT
#pragma once

#include "frame/bytestepping.h"
#include "frame/commandpresets.h"
#include "frame/frameregister.h"
#include "frame/presettable.h"
#include "frame/transmit.h"
#include "serial/portcommands.h"
#include "serial/portselection.h"
#include "serial/serialcontrol.h"
#include "serial/statusclock.h"
#include "twips.h"

#include <QMainWindow>

#include <array>
#include <map>
#include <memory>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTimer;

namespace zelo {

class Dialogs;
class LogBox;

namespace design {
struct FrameSpec;
struct Place;
struct Spoken;
struct CommandButtonSpec;
} // namespace design

// The main window: every control of the operator's working surface, built
// from the design tables, each event wired to its one handler.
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
    QWidget *client = nullptr;
    LogBox *Text1 = nullptr;
    QGroupBox *Frame_ZELO = nullptr;
    QGroupBox *Frame4 = nullptr; // the speed bars and their labels
    QGroupBox *Frame2 = nullptr; // the lens and preset buttons, Command1_ZELO(5) to (14)
    QGroupBox *Frame1 = nullptr; // the byte editor: fields, +/- buttons, TX and "?"
    std::array<QAbstractButton *, kCommandButtonCount> Command1_ZELO{};
    QLabel *Label1 = nullptr; // "H", beside the pan speed bar
    QLabel *Label3 = nullptr; // "V", beside the tilt speed bar
    QScrollBar *HScroll_SPEED_H = nullptr;
    QScrollBar *HScroll_SPEED_V = nullptr;
    std::map<int, QLabel *> Label2;
    std::array<QPushButton *, kFrameLength> Command_PLUS{};
    std::array<QLineEdit *, kFrameLength> Text_B0{};
    std::array<QPushButton *, kFrameLength> Command_MINUS{};
    QPushButton *Command_ZELO_TX = nullptr;
    QPushButton *CommandHILFE1 = nullptr;
    QTimer *Timer1 = nullptr;
    SerialControl *MSComm1 = nullptr;

    QAction *MENUE_DATEI = nullptr;
    QAction *MENUE_END = nullptr;
    QAction *MENUE_OPEN = nullptr;
    QAction *MENUE_CLOSE = nullptr;
    QAction *MEBUE_OPTIONEN = nullptr;
    QAction *MENUE_PORT = nullptr;
    QAction *PORTSCAN = nullptr;
    QAction *Settings = nullptr;
    QAction *MENUE_HILFE = nullptr;

    // The handlers, by subsystem.
    StatusClock &statusClock() { return *m_clock; }
    Transmit &transmit() { return *m_transmit; }
    PortCommands &portCommands() { return *m_portCommands; }
    PortSelection &portSelection() { return *m_portSelection; }

private:
    // One builder for each frame of the design.
    void buildClientArea();
    void buildLog();
    void buildDirectionPad();
    void buildLensAndPresetButtons();
    void buildSpeed();
    void buildByteEditor();
    QGroupBox *buildFrame(const design::FrameSpec &spec);
    void addCommandButton(const design::CommandButtonSpec &spec, QAbstractButton *button);
    // Names, places and enters a control in the keyboard order; the one
    // place where a control's focus policy is set.
    void addControl(QWidget *control, const QString &name, const design::Place &place, int tab);
    void buildMenus();
    void buildTabOrder();
    void wireEvents();

    Twips m_twips; // the screen's density when the window was made
    std::unique_ptr<Dialogs> m_modalBoxes;
    std::unique_ptr<FrameRegister> m_frame;
    std::unique_ptr<StatusClock> m_clock;
    std::unique_ptr<Transmit> m_transmit;
    std::unique_ptr<CommandPresets> m_presets;
    std::unique_ptr<ByteStepping> m_stepping;
    std::unique_ptr<PortCommands> m_portCommands;
    std::unique_ptr<PortSelection> m_portSelection;
    std::vector<std::pair<int, QWidget *>> m_tabStops;
};

} // namespace zelo
