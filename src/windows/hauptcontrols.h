// SPDX-License-Identifier: MIT
#pragma once

#include "framefields.h"
#include "presettable.h"
#include "twips.h"

#include <array>
#include <map>
#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QScrollBar;
class QString;
class QTimer;
class QWidget;

namespace zelo {

class LogBox;
class SerialControl;

namespace design {
struct FrameSpec;
struct Place;
struct CommandButtonSpec;
} // namespace design

// The main window's controls by their design names, built from the design
// tables (what uic's Ui class is for a form). The window owns one and wires
// their events.
class HauptControls
{
public:
    // Makes every control on `window`, the serial control and the timer
    // included, each at its design place and in the keyboard order.
    void build(QMainWindow &window);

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

    QMainWindow *m_window = nullptr;
    // The density of the window's screen, set by build().
    Twips m_twips = Twips::onScreen(nullptr);
    std::vector<std::pair<int, QWidget *>> m_tabStops;
};

} // namespace zelo
