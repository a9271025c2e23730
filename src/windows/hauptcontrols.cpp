// SPDX-License-Identifier: MIT
#include "hauptcontrols.h"

#include "bytefield.h"
#include "captionframe.h"
#include "frameaccessible.h"
#include "graphicalbutton.h"
#include "hauptdesign.h"
#include "lineeditaccessible.h"
#include "logbox.h"
#include "menuitemaccessible.h"
#include "returnpress.h"
#include "serialcontrol.h"
#include "speedbar.h"
#include "spokennotice.h"
#include "twips.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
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
    QAction *HauptControls::*entry;
    const char *name;
    const char *caption;
    QAction *HauptControls::*parent; // nullptr: on the menu bar
    bool opensSubmenu;
    const char *spokenName; // nullptr: the caption says it
};

const std::array<MenuEntrySpec, 9> kMenuTree{{
    {&HauptControls::MENUE_DATEI, "MENUE_DATEI", "Datei", nullptr, true, nullptr},
    {&HauptControls::MENUE_END, "MENUE_END", "End", &HauptControls::MENUE_DATEI, false, nullptr},
    {&HauptControls::MENUE_OPEN, "MENUE_OPEN", "open", nullptr, false, nullptr},
    {&HauptControls::MENUE_CLOSE, "MENUE_CLOSE", "close", nullptr, false, nullptr},
    {&HauptControls::MEBUE_OPTIONEN, "MEBUE_OPTIONEN", "Optionen", nullptr, true, nullptr},
    {&HauptControls::MENUE_PORT, "MENUE_PORT", "Port", &HauptControls::MEBUE_OPTIONEN, false,
     nullptr},
    {&HauptControls::PORTSCAN, "PORTSCAN", "Port Scan", &HauptControls::MEBUE_OPTIONEN, false,
     nullptr},
    {&HauptControls::Settings, "Settings", "Port Settings", &HauptControls::MEBUE_OPTIONEN, false,
     nullptr},
    // Spoken alone, "?" is silence.
    {&HauptControls::MENUE_HILFE, "MENUE_HILFE", "?", nullptr, false, "? Command table"},
}};

// A row of the byte editor at one column's left edge.
Place inColumn(const Place &row, int left)
{
    return {left, row.top, row.width, row.height};
}

// The client area asks for its design size but can be squeezed to nothing:
// its controls keep their places either way.
class ClientArea : public QWidget
{
public:
    ClientArea(QSize designSize, QWidget *parent) : QWidget(parent), m_designSize(designSize)
    {
        resize(designSize);
    }
    QSize sizeHint() const override { return m_designSize; }

private:
    QSize m_designSize;
};

// No button is the window's default button; Return presses the focused one.
template <class Button> Button *withoutDefault(Button *button)
{
    button->setAutoDefault(false);
    button->setDefault(false);
    pressOnReturn(button);
    return button;
}

// Names for a screen reader only; nothing of them is shown.
void speak(QWidget *control, const Spoken &spoken)
{
    control->setAccessibleName(QString::fromUtf8(spoken.name));
    if (spoken.description)
        control->setAccessibleDescription(QString::fromUtf8(spoken.description));
}

// The labels of the design are small for the dialog font: a smaller face
// keeps their captions whole. In points, so it grows with the screen's density.
constexpr qreal kLabelFontPoints = 7.5; // 10 px at 96 dpi

void fitLabel(QLabel *label)
{
    QFont small = label->font();
    small.setPointSizeF(kLabelFontPoints);
    label->setFont(small);
}

} // namespace

void HauptControls::build(QMainWindow &window)
{
    m_window = &window;
    m_twips = Twips::onScreen(window.screen());
    window.setObjectName(QStringLiteral("HAUPT"));
    installFrameAccessibility();
    installLineEditAccessibility();
    installSpokenNoticeAccessibility();
    window.setWindowIcon(pictureIcon(Picture::Trefoil));
    MSComm1 = new SerialControl(&window);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    Timer1 = new QTimer(&window);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    buildClientArea();
    buildLog();
    buildDirectionPad();
    buildSpeed();
    buildLensAndPresetButtons();
    buildByteEditor();
    buildMenus();
    buildTabOrder();
    window.resize(window.sizeHint());
}

void HauptControls::addControl(QWidget *control, const QString &name, const Place &place, int tab)
{
    control->setObjectName(name);
    // Relative to the container. Every Left and Top of the design is a multiple
    // of 60 twips, a whole pixel at 96, 120, 144 and 192 dpi alike, so only
    // sizes round, and equal controls stay equal.
    control->setGeometry(m_twips.rect(place.left, place.top, place.width, place.height));
    // Labels and frames hold a place in the order but never take the focus.
    const bool takesFocus = !qobject_cast<QLabel *>(control) && !qobject_cast<QGroupBox *>(control);
    control->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    if (takesFocus)
        m_tabStops.emplace_back(tab, control);
}

void HauptControls::buildClientArea()
{
    // The window may be made smaller than its design size: whatever lies
    // beyond its edges is then hidden, and nothing moves.
    client = new ClientArea(m_twips.size(kClientWidth, kClientHeight), m_window);
    client->setObjectName(QStringLiteral("client"));
    m_window->setCentralWidget(client);
}

QGroupBox *HauptControls::buildFrame(const FrameSpec &spec)
{
    auto *frame = new CaptionFrame(QString::fromUtf8(spec.caption), client);
    addControl(frame, QString::fromLatin1(spec.name), spec.place, spec.tab);
    speak(frame, spec.spoken);
    return frame;
}

void HauptControls::buildLog()
{
    Text1 = new LogBox(client);
    addControl(Text1, QStringLiteral("Text1"), kLogBox, kLogBoxTab);
    speak(Text1, kLogBoxSpoken);
}

void HauptControls::addCommandButton(const CommandButtonSpec &spec, QAbstractButton *button)
{
    button->setText(QString::fromUtf8(spec.caption));
    addControl(button, QStringLiteral("Command1_ZELO_%1").arg(spec.index), spec.place, spec.tab);
    speak(button, spec.spoken);
    Command1_ZELO[spec.index] = button;
}

void HauptControls::buildDirectionPad()
{
    Frame_ZELO = buildFrame(kFrameZELO);
    for (const PadButtonSpec &spec : kDirectionPad)
        addCommandButton(spec.button,
                         withoutDefault(new GraphicalButton(spec.picture, Frame_ZELO)));
}

void HauptControls::buildSpeed()
{
    Frame4 = buildFrame(kFrame4);
    auto speedRow = [this](const SpeedRowSpec &spec, QLabel *&label, QScrollBar *&bar) {
        label = new QLabel(QString::fromUtf8(spec.caption), Frame4);
        addControl(label, QString::fromLatin1(spec.labelName), spec.label, spec.labelTab);
        fitLabel(label);
        bar = new SpeedBar(Frame4);
        addControl(bar, QString::fromLatin1(spec.scrollBarName), spec.scrollBar, spec.scrollBarTab);
        speak(bar, spec.spoken);
        bar->setRange(kSpeedMinimum, kSpeedMaximum);
        bar->setValue(kSpeedStart);
        bar->setSingleStep(1);
        bar->setPageStep(1);
    };
    speedRow(kSpeedH, Label1, HScroll_SPEED_H);
    speedRow(kSpeedV, Label3, HScroll_SPEED_V);
}

void HauptControls::buildLensAndPresetButtons()
{
    Frame2 = buildFrame(kFrame2);
    for (const CommandButtonSpec &spec : kLensAndPresetButtons)
        addCommandButton(spec, withoutDefault(new QPushButton(Frame2)));
}

void HauptControls::buildByteEditor()
{
    Frame1 = buildFrame(kFrame1);
    for (int i = 0; i < kFrameLength; ++i) {
        const ColumnLabelSpec &column = kColumnLabels[i];
        const QString columnName = fieldCaption(i);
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
            addControl(button, QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(i),
                       inColumn(row, left), tab);
            button->setAccessibleName(columnName + QLatin1Char(' ') + QLatin1String(caption));
            button->setAccessibleDescription(QStringLiteral("Step %1 %2 by one and send")
                                                 .arg(columnName, QLatin1String(direction)));
            return button;
        };
        Command_PLUS[i] = stepButton("+", "Command_PLUS", kPlusButton, kPlusTabBase + i, "up");

        const ByteFieldSpec &spec = kByteFields[i];
        auto *field = new ByteField(QColor::fromRgb(spec.background), Frame1);
        addControl(field, QStringLiteral("Text_B0_%1").arg(i), inColumn(kByteField, left),
                   kByteFieldTabTop - i);
        field->setMaxLength(fieldLimit(i));
        field->setText(QString::fromLatin1(spec.startText));
        field->setToolTip(QString::fromUtf8(spec.toolTip));
        field->setAccessibleName(columnName);
        field->setAccessibleDescription(field->toolTip());
        Text_B0[i] = field;

        Command_MINUS[i] =
            stepButton("-", "Command_MINUS", kMinusButton, kMinusTabBase + i, "down");
    }

    Command_ZELO_TX = withoutDefault(new QPushButton(QStringLiteral("TX"), Frame1));
    addControl(Command_ZELO_TX, QStringLiteral("Command_ZELO_TX"), kTransmitButton, kTransmitTab);
    speak(Command_ZELO_TX, kTransmitSpoken);
    // The design's face where it is installed, elsewhere the dialog face: a
    // face that is missing costs a search for a stand-in at every start.
    QFont transmitFont = Command_ZELO_TX->font();
    const QString designFace = QString::fromLatin1(kTransmitFontFamily);
    if (QFontDatabase::families().contains(designFace, Qt::CaseInsensitive))
        transmitFont.setFamily(designFace);
    transmitFont.setPointSizeF(kTransmitFontPoints);
    transmitFont.setBold(true);
    Command_ZELO_TX->setFont(transmitFont);

    CommandHILFE1 = withoutDefault(new QPushButton(QStringLiteral("?"), Frame1));
    addControl(CommandHILFE1, QStringLiteral("CommandHILFE1"), kHelpButton, kHelpButtonTab);
    speak(CommandHILFE1, kHelpButtonSpoken);
}

void HauptControls::buildMenus()
{
    std::map<QAction *, QMenu *> submenus;
    for (const MenuEntrySpec &spec : kMenuTree) {
        const QString caption = QString::fromUtf8(spec.caption);
        QAction *action = nullptr;
        if (spec.opensSubmenu) {
            QMenu *menu = m_window->menuBar()->addMenu(caption);
            action = menu->menuAction();
            submenus[action] = menu;
        } else if (spec.parent) {
            action = submenus.at(this->*spec.parent)->addAction(caption);
        } else {
            action = m_window->menuBar()->addAction(caption);
        }
        action->setObjectName(QString::fromLatin1(spec.name));
        if (spec.spokenName)
            setSpokenName(action, QString::fromUtf8(spec.spokenName));
        this->*spec.entry = action;
    }
}

void HauptControls::buildTabOrder()
{
    std::stable_sort(m_tabStops.begin(), m_tabStops.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 1; i < m_tabStops.size(); ++i)
        QWidget::setTabOrder(m_tabStops[i - 1].second, m_tabStops[i].second);
}

} // namespace zelo
