// SPDX-License-Identifier: MIT
#include "haupt.h"

#include "bytefield.h"
#include "dialogs.h"
#include "frameaccessible.h"
#include "graphicalbutton.h"
#include "hauptdesign.h"
#include "hilfe1.h"
#include "logbox.h"
#include "speedbar.h"
#include "twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace zelo {

namespace {

using namespace design;

// The menu tree, left to right; entries with a parent sit in its submenu.
struct MenuEntrySpec {
    // The member of HAUPT that buildMenus stores the built action in.
    QAction *HAUPT::*entry;
    const char *name;
    const char *caption;
    // A parent must be an earlier entry that opens a submenu: buildMenus looks it up with map::at,
    // which throws where no such menu has been built yet.
    QAction *HAUPT::*parent; // nullptr: on the menu bar
    bool opensSubmenu;
};

// Order is significant: the menu bar shows the entries left to right in this order, and each
// submenu entry must follow its parent; the 9 must match the number of entries given.
const std::array<MenuEntrySpec, 9> kMenuTree{{
    {&HAUPT::MENUE_DATEI, "MENUE_DATEI", "Datei", nullptr, true},
    {&HAUPT::MENUE_END, "MENUE_END", "End", &HAUPT::MENUE_DATEI, false},
    {&HAUPT::MENUE_OPEN, "MENUE_OPEN", "open", nullptr, false},
    {&HAUPT::MENUE_CLOSE, "MENUE_CLOSE", "close", nullptr, false},
    {&HAUPT::MEBUE_OPTIONEN, "MEBUE_OPTIONEN", "Optionen", nullptr, true},
    {&HAUPT::MENUE_PORT, "MENUE_PORT", "Port", &HAUPT::MEBUE_OPTIONEN, false},
    {&HAUPT::PORTSCAN, "PORTSCAN", "Port Scan", &HAUPT::MEBUE_OPTIONEN, false},
    {&HAUPT::Settings, "Settings", "Port Settings", &HAUPT::MEBUE_OPTIONEN, false},
    {&HAUPT::MENUE_HILFE, "MENUE_HILFE", "?", nullptr, false},
}};

// A row of the byte editor at one column's left edge.
Place inColumn(const Place &row, int left)
{
    // Only the left edge comes from the column; top, width and height come from the row, so every
    // column of a row lines up.
    return {left, row.top, row.width, row.height};
}

// The client area asks for its design size but can be squeezed to nothing:
// its controls keep their places either way.
class ClientArea : public QWidget
{
public:
    // resize sets the design size at once, and sizeHint keeps asking for it, so the window's
    // resize(sizeHint()) is large enough for the whole design.
    ClientArea(QSize designSize, QWidget *parent) : QWidget(parent), m_designSize(designSize)
    {
        resize(designSize);
    }
    QSize sizeHint() const override { return m_designSize; }

private:
    QSize m_designSize;
};

// No button is the window's default button.
template <class Button> Button *withoutDefault(Button *button)
{
    // Both flags are cleared so that Enter is never handed to a push button as the default action.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Names for a screen reader only; nothing of them is shown.
void speak(QWidget *control, const Spoken &spoken)
{
    // The description is optional: a null pointer leaves the widget's accessible description
    // unset.
    control->setAccessibleName(QString::fromUtf8(spoken.name));
    if (spoken.description)
        control->setAccessibleDescription(QString::fromUtf8(spoken.description));
}

// The labels of the design are small for the dialog font: a smaller face
// keeps their captions whole. In points, so it grows with the screen's density.
constexpr qreal kLabelFontPoints = 7.5; // 10 px at 96 dpi

// Only the size changes; the label keeps its font family and weight.
void fitLabel(QLabel *label)
{
    QFont small = label->font();
    small.setPointSizeF(kLabelFontPoints);
    label->setFont(small);
}

void endWholeProgram()
{
    // Every top-level window is closed first, then the event loop is left with exit code 0.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

} // namespace

HAUPT::HAUPT(PortCommands::EndProgram endProgram, Dialogs *boxes)
    : m_twips(Twips::onScreen(screen())), m_modalBoxes(std::make_unique<ModalDialogs>(this))
{
    setObjectName(QStringLiteral("HAUPT"));
    installFrameAccessibility();
    setWindowIcon(pictureIcon(Picture::Trefoil));
    // Created as children of the window, so Qt deletes them along with it.
    MSComm1 = new SerialControl(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The builders run before any handler object exists: they fill the control pointers that the
    // handlers below take by reference.
    buildClientArea();
    buildLog();
    buildDirectionPad();
    buildSpeed();
    buildLensAndPresetButtons();
    buildByteEditor();
    // Menus come after the controls but before the tab order; menu actions are not tab stops, so
    // only the controls collected by addControl are ordered.
    buildMenus();
    buildTabOrder();
    // Run after every control and the menu bar exist, so the size hint covers the menu bar and the
    // client area's design size.
    resize(sizeHint());

    Dialogs &answers = boxes ? *boxes : *m_modalBoxes;
    // Built from the byte fields, so this must come after buildByteEditor.
    m_frame = std::make_unique<FrameRegister>(Text_B0);
    m_clock = std::make_unique<StatusClock>(*this, *Timer1, *MSComm1, *MENUE_PORT, *MENUE_OPEN,
                                            *MENUE_CLOSE);
    // The handlers are made in the order they depend on each other: Transmit needs the frame
    // register and the clock, and the presets and the byte stepping need Transmit.
    m_transmit = std::make_unique<Transmit>(*m_frame, *Text1, *MSComm1, *m_clock, answers);
    m_presets = std::make_unique<CommandPresets>(*m_frame, *HScroll_SPEED_H, *HScroll_SPEED_V,
                                                 *Frame_ZELO, *m_transmit);
    m_stepping = std::make_unique<ByteStepping>(*m_frame, *m_transmit, answers);
    m_portCommands = std::make_unique<PortCommands>(
        *MSComm1, *m_clock, endProgram ? std::move(endProgram) : endWholeProgram);
    m_portSelection = std::make_unique<PortSelection>(*MSComm1, answers);
    // Connected only once every handler exists, because the lambdas dereference the handler
    // pointers when they fire.
    wireEvents();

    // The timer starts last, after its timeout is connected to the clock.
    Timer1->start(kTimerStartMs);
}

HAUPT::~HAUPT() = default;

void HAUPT::addControl(QWidget *control, const QString &name, const Place &place, int tab)
{
    control->setObjectName(name);
    // Relative to the container. Every Left and Top of the design is a multiple
    // of 60 twips, a whole pixel at 96, 120, 144 and 192 dpi alike, so only
    // sizes round, and equal controls stay equal.
    control->setGeometry(m_twips.rect(place.left, place.top, place.width, place.height));
    // Labels and frames hold a place in the order but never take the focus.
    const bool takesFocus = !qobject_cast<QLabel *>(control) && !qobject_cast<QGroupBox *>(control);
    // Labels and frames get NoFocus; every other control gets StrongFocus, taking the focus by Tab
    // and by click.
    control->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    // Only controls that take the focus are collected, with their design tab number; buildTabOrder
    // sorts them once all of them exist.
    if (takesFocus)
        m_tabStops.emplace_back(tab, control);
}

void HAUPT::buildClientArea()
{
    // The window may be made smaller than its design size: whatever lies
    // beyond its edges is then hidden, and nothing moves.
    client = new ClientArea(m_twips.size(kClientWidth, kClientHeight), this);
    client->setObjectName(QStringLiteral("client"));
    // The main window takes ownership of the client area.
    setCentralWidget(client);

    // A frame's caption sits on its top edge, and the edge stays put whether
    // the caption is empty or not (the direction pad's caption changes).
    client->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.6em; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
}

QGroupBox *HAUPT::buildFrame(const FrameSpec &spec)
{
    // Frames sit on the client area, and the controls built inside a frame are placed relative to
    // that frame.
    auto *frame = new QGroupBox(QString::fromUtf8(spec.caption), client);
    addControl(frame, QString::fromLatin1(spec.name), spec.place, spec.tab);
    speak(frame, spec.spoken);
    return frame;
}

void HAUPT::buildLog()
{
    Text1 = new LogBox(client);
    addControl(Text1, QStringLiteral("Text1"), kLogBox, kLogBoxTab);
    speak(Text1, kLogBoxSpoken);
}

void HAUPT::addCommandButton(const CommandButtonSpec &spec, QAbstractButton *button)
{
    button->setText(QString::fromUtf8(spec.caption));
    // The object name carries the design index: index 5 gives "Command1_ZELO_5".
    addControl(button, QStringLiteral("Command1_ZELO_%1").arg(spec.index), spec.place, spec.tab);
    speak(button, spec.spoken);
    // The design index picks the array slot, so it must be below kCommandButtonCount.
    Command1_ZELO[spec.index] = button;
}

void HAUPT::buildDirectionPad()
{
    // The frame is built before its buttons, because they are created as its children.
    Frame_ZELO = buildFrame(kFrameZELO);
    for (const PadButtonSpec &spec : kDirectionPad)
        addCommandButton(spec.button,
                         withoutDefault(new GraphicalButton(spec.picture, Frame_ZELO)));
}

void HAUPT::buildSpeed()
{
    Frame4 = buildFrame(kFrame4);
    // The label and bar are taken by reference to pointer, so each call fills the window's own
    // members, such as Label1 and HScroll_SPEED_H.
    auto speedRow = [this](const SpeedRowSpec &spec, QLabel *&label, QScrollBar *&bar) {
        label = new QLabel(QString::fromUtf8(spec.caption), Frame4);
        addControl(label, QString::fromLatin1(spec.labelName), spec.label, spec.labelTab);
        fitLabel(label);
        bar = new SpeedBar(Frame4);
        addControl(bar, QString::fromLatin1(spec.scrollBarName), spec.scrollBar, spec.scrollBarTab);
        speak(bar, spec.spoken);
        // A page step of 1 makes a click on the bar's track move it by one, the same as an arrow.
        bar->setRange(kSpeedMinimum, kSpeedMaximum);
        bar->setValue(kSpeedStart);
        bar->setSingleStep(1);
        bar->setPageStep(1);
    };
    speedRow(kSpeedH, Label1, HScroll_SPEED_H);
    speedRow(kSpeedV, Label3, HScroll_SPEED_V);
}

void HAUPT::buildLensAndPresetButtons()
{
    Frame2 = buildFrame(kFrame2);
    for (const CommandButtonSpec &spec : kLensAndPresetButtons)
        addCommandButton(spec, withoutDefault(new QPushButton(Frame2)));
}

void HAUPT::buildByteEditor()
{
    Frame1 = buildFrame(kFrame1);
    // One column per byte of the frame; i is the byte's index in Text_B0, Command_PLUS and
    // Command_MINUS alike.
    for (int i = 0; i < kFrameLength; ++i) {
        // The label's left edge and its key in Label2 come from the column table, while the
        // buttons and the field use byteColumnLeft(i).
        const ColumnLabelSpec &column = kColumnLabels[i];
        const QString columnName = QString::fromUtf8(column.caption);
        const int left = byteColumnLeft(i);

        auto *label = new QLabel(columnName, Frame1);
        addControl(label, QStringLiteral("Label2_%1").arg(column.member),
                   inColumn(kColumnLabel, column.left), column.tab);
        fitLabel(label);
        Label2[column.member] = label;

        // The "+" and "-" buttons over and under the field.
        auto stepButton = [&](const char *caption, const char *array, const Place &row, int tab,
                              const char *direction) {
            auto *button = withoutDefault(new QPushButton(QString::fromLatin1(caption), Frame1));
            // Named after the array and the byte index: the plus button of byte 3 is
            // "Command_PLUS_3".
            addControl(button, QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(i),
                       inColumn(row, left), tab);
            button->setAccessibleName(columnName + QLatin1Char(' ') + QLatin1String(caption));
            button->setAccessibleDescription(QStringLiteral("Step %1 %2 by one and send")
                                                 .arg(columnName, QLatin1String(direction)));
            return button;
        };
        // Made in the order plus button, field, minus button, but the keyboard order comes from
        // the tab numbers, not from this creation order.
        Command_PLUS[i] = stepButton("+", "Command_PLUS", kPlusButton, kPlusTabBase + i, "up");

        const ByteFieldSpec &spec = kByteFields[i];
        auto *field = new ByteField(QColor::fromRgb(spec.background), Frame1);
        // Tab numbers fall as i rises: byte 0 gets kByteFieldTabTop and byte 1 one less, so once
        // sorted, Tab reaches byte 1's field before byte 0's.
        addControl(field, QStringLiteral("Text_B0_%1").arg(i), inColumn(kByteField, left),
                   kByteFieldTabTop - i);
        // Typing is capped at the length fieldLimit gives for this byte.
        field->setMaxLength(fieldLimit(i));
        field->setText(QString::fromLatin1(spec.startText));
        field->setToolTip(QString::fromUtf8(spec.toolTip));
        field->setAccessibleName(columnName);
        // The screen reader hears the same text that the tool tip shows.
        field->setAccessibleDescription(field->toolTip());
        Text_B0[i] = field;

        Command_MINUS[i] =
            stepButton("-", "Command_MINUS", kMinusButton, kMinusTabBase + i, "down");
    }

    Command_ZELO_TX = withoutDefault(new QPushButton(QStringLiteral("TX"), Frame1));
    addControl(Command_ZELO_TX, QStringLiteral("Command_ZELO_TX"), kTransmitButton, kTransmitTab);
    speak(Command_ZELO_TX, kTransmitSpoken);
    // The SansSerif hint gives a fallback face of that style where the named family is not
    // installed.
    QFont transmitFont(QString::fromLatin1(kTransmitFontFamily));
    transmitFont.setStyleHint(QFont::SansSerif);
    transmitFont.setPointSizeF(kTransmitFontPoints);
    transmitFont.setBold(true);
    Command_ZELO_TX->setFont(transmitFont);

    CommandHILFE1 = withoutDefault(new QPushButton(QStringLiteral("?"), Frame1));
    addControl(CommandHILFE1, QStringLiteral("CommandHILFE1"), kHelpButton, kHelpButtonTab);
    speak(CommandHILFE1, kHelpButtonSpoken);
}

void HAUPT::buildMenus()
{
    // Maps the action of each entry that opens a submenu to its menu; plain entries are never
    // added.
    std::map<QAction *, QMenu *> submenus;
    for (const MenuEntrySpec &spec : kMenuTree) {
        const QString caption = QString::fromUtf8(spec.caption);
        QAction *action = nullptr;
        if (spec.opensSubmenu) {
            // addMenu puts the menu on the bar after the ones added before it, so the bar follows
            // the table.
            QMenu *menu = menuBar()->addMenu(caption);
            action = menu->menuAction();
            submenus[action] = menu;
        } else if (spec.parent) {
            // this->*spec.parent reads the action stored when the parent entry was built, which
            // then serves as the key to its menu.
            action = submenus.at(this->*spec.parent)->addAction(caption);
        } else {
            action = menuBar()->addAction(caption);
        }
        action->setObjectName(QString::fromLatin1(spec.name));
        // Fills the HAUPT member that the entry names, such as MENUE_PORT.
        this->*spec.entry = action;
    }
}

void HAUPT::buildTabOrder()
{
    // stable_sort keeps the order in which addControl collected controls that share a tab number.
    std::stable_sort(m_tabStops.begin(), m_tabStops.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Chains neighbours pair by pair, (a, b) then (b, c), so Tab runs a, b, c in sorted order.
    for (std::size_t i = 1; i < m_tabStops.size(); ++i)
        QWidget::setTabOrder(m_tabStops[i - 1].second, m_tabStops[i].second);
}

void HAUPT::wireEvents()
{
    connect(Command_ZELO_TX, &QPushButton::clicked, this,
            [this] { m_transmit->Command_ZELO_TX_Click(); });
    // i is captured by value and cast to qint16, so each button passes its own index to the
    // handler.
    for (std::size_t i = 0; i < Command1_ZELO.size(); ++i)
        connect(Command1_ZELO[i], &QAbstractButton::clicked, this,
                [this, i] { m_presets->Command1_ZELO_Click(qint16(i)); });
    for (int i = 0; i < kFrameLength; ++i) {
        connect(Command_PLUS[i], &QPushButton::clicked, this,
                [this, i] { m_stepping->Command_PLUS_Click(qint16(i)); });
        connect(Command_MINUS[i], &QPushButton::clicked, this,
                [this, i] { m_stepping->Command_MINUS_Click(qint16(i)); });
    }
    // Each timeout runs one clock tick, the same call that Form_Load makes once by hand.
    connect(Timer1, &QTimer::timeout, this, [this] { m_clock->Timer1_Timer(); });
    connect(MENUE_END, &QAction::triggered, this, [this] { m_portCommands->MENUE_END_Click(); });
    connect(MENUE_OPEN, &QAction::triggered, this, [this] { m_portCommands->MENUE_OPEN_Click(); });
    connect(MENUE_CLOSE, &QAction::triggered, this,
            [this] { m_portCommands->MENUE_CLOSE_Click(); });
    connect(MENUE_PORT, &QAction::triggered, this, [this] { m_portSelection->MENUE_PORT_Click(); });
    connect(PORTSCAN, &QAction::triggered, this, [this] { m_portSelection->PORTSCAN_Click(); });
    connect(Settings, &QAction::triggered, this, [this] { m_portSelection->Settings_Click(); });
    connect(CommandHILFE1, &QPushButton::clicked, this, &HelpWindow::CommandHILFE1_Click);
    connect(MENUE_HILFE, &QAction::triggered, this, &HelpWindow::MENUE_HILFE_Click);
}

void HAUPT::Form_Load()
{
    m_clock->Timer1_Timer();
    // Events that are posted while the first pass runs are handled by the second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace zelo
