// SPDX-License-Identifier: MIT
// The floor for the start-up benchmark (startbench.cpp): the main window's
// controls as plain Qt widgets, at the design's places with its captions and
// menus, and nothing else: no accessible names or interfaces, no filters, no
// style sheet, no timers, no port. What the program takes beyond this
// window's time to its first show is ZELO's own.

#include "framefields.h"
#include "hauptdesign.h"
#include "twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace zelo;
using namespace zelo::design;

namespace {

// The one scale that turns the design's places and the client's size into pixels, for both
// pixels() and main().
constexpr Twips kAt96Dpi(96);

// A negative left keeps the place's own left; any other value, zero included, replaces it. One
// Place's top, width and height can then serve every byte column, as with pixels(kPlusButton,
// byteColumnLeft(i)).
QRect pixels(const Place &place, int left = -1)
{
    return kAt96Dpi.rect(left < 0 ? place.left : left, place.top, place.width, place.height);
}

// Returns the control it was given, so a new widget can be made, placed and then set up further in
// one expression.
template <class Control> Control *at(Control *control, const QRect &place)
{
    control->setGeometry(place);
    return control;
}

// The box is the parent of the controls built into it, so their places are measured from the box
// and not from the client.
QGroupBox *frame(const FrameSpec &spec, QWidget *client)
{
    return at(new QGroupBox(QString::fromUtf8(spec.caption), client), pixels(spec.place));
}

// Every widget gets a parent, so Qt's parent tree owns it and no pointer is kept here.
void buildControls(QWidget *client)
{
    at(new QPlainTextEdit(client), pixels(kLogBox));

    QGroupBox *pad = frame(kFrameZELO, client);
    for (const PadButtonSpec &spec : kDirectionPad)
        at(new QPushButton(QString::fromUtf8(spec.button.caption), pad), pixels(spec.button.place));

    QGroupBox *speed = frame(kFrame4, client);
    // The same three steps run once for the horizontal row and once for the vertical row.
    for (const SpeedRowSpec *row : {&kSpeedH, &kSpeedV}) {
        at(new QLabel(QString::fromUtf8(row->caption), speed), pixels(row->label));
        auto *bar = at(new QScrollBar(Qt::Horizontal, speed), pixels(row->scrollBar));
        bar->setRange(kSpeedMinimum, kSpeedMaximum);
        bar->setValue(kSpeedStart);
    }

    QGroupBox *lens = frame(kFrame2, client);
    for (const CommandButtonSpec &spec : kLensAndPresetButtons)
        at(new QPushButton(QString::fromUtf8(spec.caption), lens), pixels(spec.place));

    QGroupBox *bytes = frame(kFrame1, client);
    // One column for each byte of the frame. The label takes its left from kColumnLabels, while
    // the plus button, the field and the minus button share byteColumnLeft(i).
    for (int i = 0; i < kFrameLength; ++i) {
        const int left = byteColumnLeft(i);
        at(new QLabel(fieldCaption(i), bytes), pixels(kColumnLabel, kColumnLabels[i].left));
        at(new QPushButton(QStringLiteral("+"), bytes), pixels(kPlusButton, left));
        at(new QLineEdit(QString::fromLatin1(kByteFields[i].startText), bytes),
           pixels(kByteField, left));
        at(new QPushButton(QStringLiteral("-"), bytes), pixels(kMinusButton, left));
    }
    at(new QPushButton(QStringLiteral("TX"), bytes), pixels(kTransmitButton));
    at(new QPushButton(QStringLiteral("?"), bytes), pixels(kHelpButton));
}

void buildMenus(QMenuBar *bar)
{
    bar->addMenu(QStringLiteral("Datei"))->addAction(QStringLiteral("End"));
    bar->addAction(QStringLiteral("open"));
    bar->addAction(QStringLiteral("close"));
    QMenu *options = bar->addMenu(QStringLiteral("Optionen"));
    for (const char *entry : {"Port", "Port Scan", "Port Settings"})
        options->addAction(QString::fromLatin1(entry));
    bar->addAction(QStringLiteral("?"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    // The client has no parent until setCentralWidget hands it to the window, which then owns it.
    auto *client = new QWidget;
    // The window grows at least to the design's client size, whatever the widgets' own size hints
    // are.
    client->setMinimumSize(kAt96Dpi.size(kClientWidth, kClientHeight));
    window.setCentralWidget(client);
    buildControls(client);
    buildMenus(window.menuBar());
    window.show();
    return QApplication::exec();
}
