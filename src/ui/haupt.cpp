// SPDX-License-Identifier: MIT
#include "haupt.h"

#include "dialogs.h"
#include "hauptdesign.h"
#include "hilfe1.h"
#include "logbox.h"
#include "twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace zelo {

namespace {

using namespace design;

QRect placeRect(const Place &place)
{
    return twipsRect(place.left, place.top, place.width, place.height);
}

// The menu tree, left to right; entries with a parent sit in its submenu.
struct MenuEntrySpec {
    QAction *HAUPT::*entry;
    const char *caption;
    QAction *HAUPT::*parent; // nullptr: on the menu bar
    bool opensSubmenu;
};

const std::array<MenuEntrySpec, 9> kMenuTree{{
    {&HAUPT::MENUE_DATEI, "Datei", nullptr, true},
    {&HAUPT::MENUE_END, "End", &HAUPT::MENUE_DATEI, false},
    {&HAUPT::MENUE_OPEN, "open", nullptr, false},
    {&HAUPT::MENUE_CLOSE, "close", nullptr, false},
    {&HAUPT::MEBUE_OPTIONEN, "Optionen", nullptr, true},
    {&HAUPT::MENUE_PORT, "Port", &HAUPT::MEBUE_OPTIONEN, false},
    {&HAUPT::PORTSCAN, "Port Scan", &HAUPT::MEBUE_OPTIONEN, false},
    {&HAUPT::Settings, "Port Settings", &HAUPT::MEBUE_OPTIONEN, false},
    {&HAUPT::MENUE_HILFE, "?", nullptr, false},
}};

void endWholeProgram()
{
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

} // namespace

HAUPT::HAUPT(PortCommands::EndProgram endProgram, Dialogs *boxes)
    : m_modalBoxes(std::make_unique<ModalDialogs>(this))
{
    setWindowIcon(pictureIcon(Picture::Trefoil));
    MSComm1 = new SerialControl(this);
    Timer1 = new QTimer(this);
    buildControls();
    buildMenus();
    buildTabOrder();

    Dialogs &answers = boxes ? *boxes : *m_modalBoxes;
    m_frame = std::make_unique<FrameRegister>(Text_B0);
    m_clock = std::make_unique<StatusClock>(*this, *Timer1, *MSComm1, *MENUE_PORT, *MENUE_OPEN,
                                            *MENUE_CLOSE);
    m_transmit = std::make_unique<Transmit>(*m_frame, *Text1, *MSComm1, *m_clock, answers);
    m_presets = std::make_unique<CommandPresets>(*m_frame, *HScroll_SPEED_H, *HScroll_SPEED_V,
                                                 *Frame_ZELO, *m_transmit);
    m_stepping = std::make_unique<ByteStepping>(*m_frame, *m_transmit, answers);
    m_portCommands = std::make_unique<PortCommands>(
        *MSComm1, *m_clock, endProgram ? std::move(endProgram) : endWholeProgram);
    m_portSelection = std::make_unique<PortSelection>(*MSComm1, answers);
    wireEvents();

    Timer1->start(kTimerStartMs);
}

HAUPT::~HAUPT() = default;

void HAUPT::buildControls()
{
    client = new QWidget(this);
    client->setFixedSize(twipsSize(kClientWidth, kClientHeight));
    setCentralWidget(client);

    Text1 = new LogBox(client);
    Text1->setGeometry(placeRect(kLogBox));
    m_tabStops.emplace_back(kLogBoxTab, Text1);

    // A frame's caption sits on its top edge, and the edge stays put whether
    // the caption is empty or not (the direction pad's caption changes).
    client->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.6em; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));

    std::map<Container, QWidget *> containers{{Container::Client, client}};
    for (const FrameSpec &spec : kFrames) {
        auto *frame = new QGroupBox(QString::fromUtf8(spec.caption), client);
        frame->setGeometry(placeRect(spec.place));
        containers[spec.id] = frame;
    }
    Frame_ZELO = static_cast<QGroupBox *>(containers[Container::FrameZELO]);
    Frame4 = static_cast<QGroupBox *>(containers[Container::Frame4]);
    Frame2 = static_cast<QGroupBox *>(containers[Container::Frame2]);
    Frame1 = static_cast<QGroupBox *>(containers[Container::Frame1]);

    for (std::size_t i = 0; i < kCommandButtons.size(); ++i) {
        const CommandButtonSpec &spec = kCommandButtons[i];
        QWidget *parent = containers[spec.container];
        QAbstractButton *button = nullptr;
        if (spec.picture) {
            auto *graphical = new QToolButton(parent);
            graphical->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            graphical->setIcon(pictureIcon(*spec.picture));
            graphical->setIconSize(QSize(32, 32));
            button = graphical;
        } else {
            button = new QPushButton(parent);
        }
        button->setText(QString::fromUtf8(spec.caption));
        button->setGeometry(placeRect(spec.place));
        button->setFocusPolicy(Qt::StrongFocus);
        Command1_ZELO[i] = button;
        m_tabStops.emplace_back(spec.tab, button);
    }

    auto speedRow = [this](const SpeedRowSpec &spec, QLabel *&label, QScrollBar *&bar) {
        label = new QLabel(QString::fromUtf8(spec.caption), Frame4);
        label->setGeometry(placeRect(spec.label));
        bar = new QScrollBar(Qt::Horizontal, Frame4);
        bar->setGeometry(placeRect(spec.scrollBar));
        bar->setRange(kSpeedMinimum, kSpeedMaximum);
        bar->setValue(kSpeedStart);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->setFocusPolicy(Qt::StrongFocus);
        m_tabStops.emplace_back(spec.scrollBarTab, bar);
    };
    speedRow(kSpeedH, Label1, HScroll_SPEED_H);
    speedRow(kSpeedV, Label3, HScroll_SPEED_V);

    for (const ColumnLabelSpec &spec : kColumnLabels) {
        auto *label = new QLabel(QString::fromUtf8(spec.caption), Frame1);
        label->setGeometry(
            placeRect({spec.left, kColumnLabel.top, kColumnLabel.width, kColumnLabel.height}));
        Label2[spec.member] = label;
    }

    for (int i = 0; i < kFrameLength; ++i) {
        const int left = byteColumnLeft(i);
        auto *plus = new QPushButton(QStringLiteral("+"), Frame1);
        plus->setGeometry(
            placeRect({left, kPlusButton.top, kPlusButton.width, kPlusButton.height}));
        Command_PLUS[i] = plus;
        m_tabStops.emplace_back(kPlusTabBase + i, plus);

        const ByteFieldSpec &spec = kByteFields[i];
        auto *field = new QLineEdit(Frame1);
        field->setGeometry(placeRect({left, kByteField.top, kByteField.width, kByteField.height}));
        field->setMaxLength(spec.maxLength);
        field->setText(QString::fromLatin1(spec.startText));
        field->setAlignment(Qt::AlignCenter);
        field->setToolTip(QString::fromUtf8(spec.toolTip));
        QPalette colours = field->palette();
        colours.setColor(QPalette::Base, QColor::fromRgb(spec.background));
        colours.setColor(QPalette::Text, Qt::black);
        field->setPalette(colours);
        Text_B0[i] = field;
        m_tabStops.emplace_back(kByteFieldTabTop - i, field);

        auto *minus = new QPushButton(QStringLiteral("-"), Frame1);
        minus->setGeometry(
            placeRect({left, kMinusButton.top, kMinusButton.width, kMinusButton.height}));
        Command_MINUS[i] = minus;
        m_tabStops.emplace_back(kMinusTabBase + i, minus);
    }

    Command_ZELO_TX = new QPushButton(QStringLiteral("TX"), Frame1);
    Command_ZELO_TX->setGeometry(placeRect(kTransmitButton));
    QFont transmitFont(QString::fromLatin1(kTransmitFontFamily));
    transmitFont.setStyleHint(QFont::SansSerif);
    transmitFont.setPointSizeF(kTransmitFontPoints);
    transmitFont.setBold(true);
    Command_ZELO_TX->setFont(transmitFont);
    m_tabStops.emplace_back(kTransmitTab, Command_ZELO_TX);

    CommandHILFE1 = new QPushButton(QStringLiteral("?"), Frame1);
    CommandHILFE1->setGeometry(placeRect(kHelpButton));
    m_tabStops.emplace_back(kHelpButtonTab, CommandHILFE1);

    // Labels and frames hold a place in the order but never take the focus.
    for (QWidget *w : client->findChildren<QWidget *>()) {
        if (qobject_cast<QLabel *>(w) || qobject_cast<QGroupBox *>(w))
            w->setFocusPolicy(Qt::NoFocus);
    }
    for (QPushButton *button : client->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }
}

void HAUPT::buildMenus()
{
    std::map<QAction *, QMenu *> submenus;
    for (const MenuEntrySpec &spec : kMenuTree) {
        const QString caption = QString::fromUtf8(spec.caption);
        QAction *action = nullptr;
        if (spec.opensSubmenu) {
            QMenu *menu = menuBar()->addMenu(caption);
            action = menu->menuAction();
            submenus[action] = menu;
        } else if (spec.parent) {
            action = submenus.at(this->*spec.parent)->addAction(caption);
        } else {
            action = menuBar()->addAction(caption);
        }
        this->*spec.entry = action;
    }
}

void HAUPT::buildTabOrder()
{
    std::stable_sort(m_tabStops.begin(), m_tabStops.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 1; i < m_tabStops.size(); ++i)
        QWidget::setTabOrder(m_tabStops[i - 1].second, m_tabStops[i].second);
}

void HAUPT::wireEvents()
{
    connect(Command_ZELO_TX, &QPushButton::clicked, this,
            [this] { m_transmit->Command_ZELO_TX_Click(); });
    for (std::size_t i = 0; i < Command1_ZELO.size(); ++i)
        connect(Command1_ZELO[i], &QAbstractButton::clicked, this,
                [this, i] { m_presets->Command1_ZELO_Click(qint16(i)); });
    for (int i = 0; i < kFrameLength; ++i) {
        connect(Command_PLUS[i], &QPushButton::clicked, this,
                [this, i] { m_stepping->Command_PLUS_Click(qint16(i)); });
        connect(Command_MINUS[i], &QPushButton::clicked, this,
                [this, i] { m_stepping->Command_MINUS_Click(qint16(i)); });
    }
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
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace zelo
