// SPDX-License-Identifier: MIT
#include "windowfixture.h"
#include "windowtest.h"

#include "frameregister.h"
#include "logbox.h"
#include "module1.h"
#include "pictures.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace zelo;

// Window tests for HAUPT, built through WindowFixture or Module1_Main. They check where controls
// stand in twips, start values, keyboard order, speed bar behaviour, how texts and pictures are
// drawn, menus, the serial port on close and what screen readers are told.
class TestHaupt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlsStandAtTheirPlaces_data();
    void controlsStandAtTheirPlaces();
    void sizesAtThisDensity();
    void startState();
    void byteFieldsHoldTheirLimit_data();
    void byteFieldsHoldTheirLimit();
    void tabOrder();
    void tabKeyWalksTheOrderRoundAndBack();
    void windowShrinksAndGrowsWithoutMovingAnything();
    void textsFitTheirRoom_data();
    void textsFitTheirRoom();
    void byteFieldDigitsAreLargeWholeAndCentred_data();
    void byteFieldDigitsAreLargeWholeAndCentred();
    void padButtonsShowTheirPicturePixelForPixel_data();
    void padButtonsShowTheirPicturePixelForPixel();
    void controlsCarryTheirDesignNames();
    void screenReaderNames_data();
    void screenReaderNames();
    void speedBarKeys_data();
    void speedBarKeys();
    void speedBarWheel_data();
    void speedBarWheel();
    void speedBarShowsTheFocus_data();
    void speedBarShowsTheFocus();
    void padCaptionIsSpoken_data();
    void padCaptionIsSpoken();
    void spokenNameHoldsTheVisibleLabel_data();
    void spokenNameHoldsTheVisibleLabel();
    void menuTree();
    void startUpShowsCentredWindowWithClockAndFocusOnDown();
    void closingTheWindowClosesThePort();
    void messageBoxShowsItsTitle();
};

namespace {

// Controls by their design name; an array member "Text_B0(5)" is the
// widget named "Text_B0_5".
QWidget *controlNamed(HAUPT &w, const QString &name)
{
    // An array member's opening parenthesis becomes an underscore and the closing one is dropped,
    // so "Command1_ZELO(12)" becomes "Command1_ZELO_12". The lookup gives null for an unknown
    // name.
    QString objectName = name;
    objectName.replace(QLatin1Char('('), QLatin1Char('_')).remove(QLatin1Char(')'));
    return w.findChild<QWidget *>(objectName);
}

// The keyboard order of the design.
std::vector<QWidget *> keyboardOrder(HAUPT &w)
{
    // The order begins with pad buttons 4 down to 0 (DOWN, UP, right, left, stop by their
    // captions), then buttons 12 down to 5, then help and TX.
    std::vector<QWidget *> order{
        w.ui.Command1_ZELO[4],  w.ui.Command1_ZELO[3],  w.ui.Command1_ZELO[2],
        w.ui.Command1_ZELO[1],  w.ui.Command1_ZELO[0],  w.ui.Command1_ZELO[12],
        w.ui.Command1_ZELO[11], w.ui.Command1_ZELO[10], w.ui.Command1_ZELO[9],
        w.ui.Command1_ZELO[8],  w.ui.Command1_ZELO[7],  w.ui.Command1_ZELO[6],
        w.ui.Command1_ZELO[5],  w.ui.CommandHILFE1,     w.ui.Command_ZELO_TX};
    // The byte fields run from the last, index 6, back to index 0.
    for (int i = 6; i >= 0; --i)
        order.push_back(w.ui.Text_B0[i]);
    // After the fields come both speed bars, buttons 13 and 14 and the log box, then all plus
    // buttons and all minus buttons in their array order.
    order.insert(order.end(), {w.ui.HScroll_SPEED_H, w.ui.HScroll_SPEED_V, w.ui.Command1_ZELO[13],
                               w.ui.Command1_ZELO[14], w.ui.Text1});
    order.insert(order.end(), w.ui.Command_PLUS.begin(), w.ui.Command_PLUS.end());
    order.insert(order.end(), w.ui.Command_MINUS.begin(), w.ui.Command_MINUS.end());
    return order;
}

} // namespace

void TestHaupt::initTestCase()
{
    TestScreen::checkDensity();
}

void TestHaupt::controlsStandAtTheirPlaces_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("container");
    // Places are in twips, 1440 to the inch, relative to the named container; "client" stands for
    // the window's client area.
    QTest::addColumn<QRect>("twips");

    QTest::newRow("log box") << "Text1"
                             << "client" << QRect(240, 540, 3072, 7392);
    QTest::newRow("direction pad frame") << "Frame_ZELO"
                                         << "client" << QRect(3540, 60, 4152, 3852);
    QTest::newRow("speed frame") << "Frame4"
                                 << "client" << QRect(3600, 4080, 4092, 1152);
    QTest::newRow("lens and preset frame") << "Frame2"
                                           << "client" << QRect(3540, 5280, 4152, 1272);
    QTest::newRow("byte editor frame") << "Frame1"
                                       << "client" << QRect(3540, 6540, 4152, 2352);

    // The five pad buttons, 1000 twips square, form a cross 1080 twips apart: 3 above, 1 on the
    // left, 0 in the middle, 2 on the right and 4 below.
    const std::array<std::pair<int, QPoint>, 5> pad{{{3, {1560, 480}},
                                                     {1, {480, 1560}},
                                                     {0, {1560, 1560}},
                                                     {2, {2640, 1560}},
                                                     {4, {1560, 2640}}}};
    for (const auto &[index, place] : pad)
        QTest::addRow("Command1_ZELO(%d)", index)
            << QString("Command1_ZELO(%1)").arg(index) << "Frame_ZELO"
            << QRect(place, QSize(1000, 1000));
    // Buttons 5 to 14 fill five columns of two rows in Frame2, two by two. Index 5 is column 0 row
    // 0 at (240, 240), index 6 is column 0 row 1 at (240, 720), and index 14 is column 4 row 1 at
    // (3120, 720).
    for (int index = 5; index <= 14; ++index) {
        const int column = (index - 5) / 2;
        const int row = (index - 5) % 2;
        QTest::addRow("Command1_ZELO(%d)", index)
            << QString("Command1_ZELO(%1)").arg(index) << "Frame2"
            << QRect(240 + 720 * column, 240 + 480 * row, 600, 400);
    }

    QTest::newRow("H") << "Label1"
                       << "Frame4" << QRect(60, 240, 132, 192);
    QTest::newRow("pan speed") << "HScroll_SPEED_H"
                               << "Frame4" << QRect(300, 240, 3672, 192);
    QTest::newRow("V") << "Label3"
                       << "Frame4" << QRect(60, 780, 132, 192);
    QTest::newRow("tilt speed") << "HScroll_SPEED_V"
                                << "Frame4" << QRect(300, 780, 3672, 192);

    // Label2 has no member 6. Member 7 stands at 3000, above the last byte field, whose left edge
    // is 480 + 420 * 6 = 3000.
    const std::array<std::pair<int, int>, 7> labels{
        {{0, 420}, {1, 900}, {2, 1320}, {3, 1740}, {4, 2160}, {5, 2580}, {7, 3000}}};
    for (const auto &[member, left] : labels)
        QTest::addRow("Label2(%d)", member)
            << QString("Label2(%1)").arg(member) << "Frame1" << QRect(left, 240, 312, 192);
    // Each column holds a plus button, the field and a minus button, and each column lies 420
    // twips right of the one before.
    for (int i = 0; i < kFrameLength; ++i) {
        const int left = 480 + 420 * i;
        QTest::addRow("Command_PLUS(%d)", i)
            << QString("Command_PLUS(%1)").arg(i) << "Frame1" << QRect(left, 600, 312, 192);
        QTest::addRow("Text_B0(%d)", i)
            << QString("Text_B0(%1)").arg(i) << "Frame1" << QRect(left, 840, 324, 240);
        QTest::addRow("Command_MINUS(%d)", i)
            << QString("Command_MINUS(%1)").arg(i) << "Frame1" << QRect(left, 1140, 312, 200);
    }
    QTest::newRow("TX") << "Command_ZELO_TX"
                        << "Frame1" << QRect(360, 1740, 3132, 420);
    QTest::newRow("help button") << "CommandHILFE1"
                                 << "Frame1" << QRect(3720, 300, 252, 252);
}

// Each place and size is the design's twips at the screen's density, rounded
// once, and every edge lies on a whole device pixel.
void TestHaupt::controlsStandAtTheirPlaces()
{
    QFETCH(QString, control);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    WindowFixture f;
    QWidget *widget = controlNamed(f.window, control);
    QVERIFY(widget);
    // "client" is not a design name, so it maps to ui.client; any other container is looked up
    // like the control.
    QWidget *expectedParent =
        container == "client" ? f.window.ui.client : controlNamed(f.window, container);
    QCOMPARE(widget->parentWidget(), expectedParent);
    const TestScreen screen;
    // TestScreen compares both sides in device pixels: the widget's logical geometry on one side
    // and the design twips on the other.
    QCOMPARE(screen.deviceRect(widget->geometry()), screen.devicePixels(twips));
    // Every listed control must also be enabled.
    QVERIFY(widget->isEnabled());
}

// The sizes the eye checks, in device pixels: the byte fields 324 twips wide,
// the pad buttons 1000, the client area 8100 by 8928.
void TestHaupt::sizesAtThisDensity()
{
    // At 96 dpi a twip is 1/15 pixel. 324 x 240 twips give 21.6 x 16, shown as 22 x 16; 1000 gives
    // 66.7, shown as 67; 8100 x 8928 give 540 x 595.2, shown as 540 x 595.
    const std::map<int, std::array<QSize, 3>> expected{
        {96, {QSize(22, 16), QSize(67, 67), QSize(540, 595)}},
        {120, {QSize(27, 20), QSize(83, 83), QSize(675, 744)}},
        {144, {QSize(32, 24), QSize(100, 100), QSize(810, 893)}},
        // Twice the 96-dpi pixels: the ratio is 2 and places fall on its grid.
        {192, {QSize(44, 32), QSize(134, 134), QSize(1080, 1190)}},
    };
    // A density that is not in the table skips the test rather than guess its sizes.
    const auto sizes = expected.find(TestScreen::requestedDensity());
    if (sizes == expected.end())
        QSKIP("no sizes written down for this density");
    WindowFixture f;
    const TestScreen screen;
    auto device = [&](QWidget *widget) {
        return screen.deviceRect(widget->geometry()).size();
    };
    // Every byte field, and each of pad buttons 0 to 4, must come to the tabled size.
    for (QLineEdit *field : f.window.ui.Text_B0)
        QCOMPARE(device(field), sizes->second[0]);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(device(f.window.ui.Command1_ZELO[i]), sizes->second[1]);
    QCOMPARE(device(f.window.ui.client), sizes->second[2]);
}

void TestHaupt::startState()
{
    WindowFixture f;
    HAUPT &w = f.window;
    // The fields start at FF followed by six zeros.
    QCOMPARE(f.fieldTexts(), (QStringList{"FF", "00", "00", "00", "00", "00", "00"}));
    QCOMPARE(w.ui.Text1->text(), QString());
    // Both speed bars run from 0 to 100 and start at 20. A page step of 1 makes Page Up and Page
    // Down move as little as an arrow key.
    for (QScrollBar *bar : {w.ui.HScroll_SPEED_H, w.ui.HScroll_SPEED_V}) {
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 20);
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->pageStep(), 1);
    }
    QCOMPARE(w.ui.Frame_ZELO->title(), QString());
    QCOMPARE(w.ui.Frame4->title(), QStringLiteral("Speed"));

    // Captions are compared as written, including "reight". Button 0 and buttons 11 to 14 have no
    // caption.
    const QStringList captions{"",   "left",  "reight", "UP", "DOWN", "Z+", "Z-", "F+",
                               "F-", "Set P", "Call P", "",   "",     "",   ""};
    for (int i = 0; i < kCommandButtonCount; ++i)
        QCOMPARE(w.ui.Command1_ZELO[i]->text(), captions[i]);
    // Each of the five pad buttons carries an icon; button 0 has no caption beside it.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!w.ui.Command1_ZELO[i]->icon().isNull());
    QVERIFY(!w.windowIcon().isNull());

    // Label2 is keyed by member number: member 6 must be absent and member 7 reads "PS".
    QCOMPARE(w.ui.Label2.count(6), std::size_t(0));
    QCOMPARE(w.ui.Label2.at(7)->text(), QStringLiteral("PS"));
    QCOMPARE(w.ui.Text_B0[0]->toolTip(),
             QStringLiteral("Byte 1 (STX) - Start of Text, fixed to A0"));
    QCOMPARE(w.ui.Text_B0[3]->toolTip(), QStringLiteral("Byte 3 - Command 4"));
    // Field 0 has a grey base colour, unlike the white of field 4.
    QCOMPARE(w.ui.Text_B0[0]->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(w.ui.Text_B0[4]->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(w.ui.Text_B0[2]->alignment(), Qt::AlignCenter);
    QVERIFY(w.ui.Command_ZELO_TX->font().bold());
    // The design's face where it is installed, the dialog face elsewhere.
    const QString designFace = QStringLiteral("MS Sans Serif");
    QCOMPARE(w.ui.Command_ZELO_TX->font().family(),
             QFontDatabase::families().contains(designFace, Qt::CaseInsensitive)
                 ? designFace
                 : QApplication::font().family());
}

void TestHaupt::byteFieldsHoldTheirLimit_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("kept");

    // Fields 0 and 4 keep at most two characters and field 5 keeps four. Extra characters are cut
    // from the end, so "100" becomes "10" and "12345" becomes "1234".
    QTest::newRow("100 into field 0") << 0 << "100"
                                      << "10";
    QTest::newRow("FFFF into field 4") << 4 << "FFFF"
                                       << "FF";
    QTest::newRow("100 into field 5") << 5 << "100"
                                      << "100";
    QTest::newRow("FFFF into field 5") << 5 << "FFFF"
                                       << "FFFF";
    QTest::newRow("12345 into field 5") << 5 << "12345"
                                        << "1234";
}

void TestHaupt::byteFieldsHoldTheirLimit()
{
    QFETCH(int, field);
    QFETCH(QString, written);
    QFETCH(QString, kept);
    WindowFixture f;
    // FrameRegister is built over the window's byte fields and writes through them, so its setText
    // must obey the same length limit as the field itself.
    FrameRegister frame(f.window.ui.Text_B0);
    frame.setText(field, written);
    QCOMPARE(f.window.ui.Text_B0[field]->text(), kept);

    // Typing stops at the limit as well.
    f.window.ui.Text_B0[field]->clear();
    // keyClicks types one character at a time, so this checks the limit on the path a user takes.
    QTest::keyClicks(f.window.ui.Text_B0[field], written);
    QCOMPARE(f.window.ui.Text_B0[field]->text(), kept);
}

void TestHaupt::tabOrder()
{
    WindowFixture f;
    HAUPT &w = f.window;
    const std::vector<QWidget *> expected = keyboardOrder(w);

    // The walk starts at the first expected stop and follows Qt's focus chain until it comes round
    // to that stop again.
    std::vector<QWidget *> walked{expected.front()};
    for (QWidget *next = expected.front()->nextInFocusChain(); next != expected.front();
         next = next->nextInFocusChain()) {
        // Widgets that do not take the focus by Tab are left out of the walk.
        if (next->focusPolicy() & Qt::TabFocus)
            walked.push_back(next);
    }
    // The lengths are compared first, so the checks below cannot index past the walked list.
    QCOMPARE(walked.size(), expected.size());
    // The failure message gives the position of the first wrong stop.
    for (std::size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(walked[i] == expected[i], qPrintable(QString("stop %1").arg(i)));
}

void TestHaupt::speedBarKeys_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("value"); // from 20

    // Each row starts from 20, and the value is checked once all presses are done.
    struct Row {
        const char *name;
        Qt::Key key;
        int presses;
        int value;
    };
    // Twenty-five Left presses from 20 reach 0 after twenty and must stay there for the last five.
    // Eighty-five Right presses reach 100 after eighty.
    const Row rows[] = {
        {"Right", Qt::Key_Right, 1, 21},
        {"Right three times", Qt::Key_Right, 3, 23},
        {"Left", Qt::Key_Left, 1, 19},
        {"Left three times", Qt::Key_Left, 3, 17},
        {"Up", Qt::Key_Up, 1, 21},
        {"Down", Qt::Key_Down, 1, 19},
        {"Page Up", Qt::Key_PageUp, 1, 21},
        {"Page Down", Qt::Key_PageDown, 1, 19},
        {"Home", Qt::Key_Home, 1, 0},
        {"End", Qt::Key_End, 1, 100},
        {"Left at 0 stays", Qt::Key_Left, 25, 0},
        {"Right at 100 stays", Qt::Key_Right, 85, 100},
    };
    // Every row is added for both bars, 24 rows in all.
    for (const char *bar : {"HScroll_SPEED_H", "HScroll_SPEED_V"}) {
        for (const Row &row : rows)
            QTest::addRow("%s %s", bar, row.name) << bar << row.key << row.presses << row.value;
    }
}

namespace {

QRect thumbOf(QScrollBar *bar)
{
    // The option mirrors the bar's range, position and steps, so the style reports the thumb where
    // it would paint it.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    // invertedAppearance is passed on because a flipped bar puts the thumb at the other end for
    // the same value.
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        bar);
}

} // namespace

// Keys go the way they point: right and up toward 100, left and down
// toward 0, one step a press, and the thumb follows the value.
void TestHaupt::speedBarKeys()
{
    QFETCH(QString, bar);
    QFETCH(Qt::Key, key);
    QFETCH(int, presses);
    QFETCH(int, value);
    WindowFixture f;
    // The window is shown and made active so that key presses reach the focused bar.
    f.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    auto *speed = qobject_cast<QScrollBar *>(controlNamed(f.window, bar));
    speed->setFocus();
    QCOMPARE(QApplication::focusWidget(), speed);
    const QRect thumbBefore = thumbOf(speed);

    // Keys go to whatever holds the focus, so a bar that passed the focus on shows up as a wrong
    // value or a wrong focus widget.
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(speed->value(), value);
    QCOMPARE(QApplication::focusWidget(), speed);
    const QRect thumbAfter = thumbOf(speed);
    // No row ends at 20, so the thumb must have moved: to the right for a larger value and to the
    // left for a smaller one.
    if (value > 20)
        QVERIFY(thumbAfter.left() > thumbBefore.left());
    else
        QVERIFY(thumbAfter.left() < thumbBefore.left());
    // The other bar keeps its value.
    QScrollBar *other = speed == f.window.ui.HScroll_SPEED_H ? f.window.ui.HScroll_SPEED_V
                                                             : f.window.ui.HScroll_SPEED_H;
    QCOMPARE(other->value(), 20);
}

void TestHaupt::speedBarWheel_data()
{
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<int>("value"); // from 20

    // A notch is 120 and moves one step; forward (away from the user) is
    // positive y, a push to the left positive x.
    QTest::newRow("forward") << QPoint(0, 120) << 21;
    QTest::newRow("backward") << QPoint(0, -120) << 19;
    QTest::newRow("to the left") << QPoint(120, 0) << 19;
    QTest::newRow("to the right") << QPoint(-120, 0) << 21;
}

// The wheel agrees with the keys: forward as Up, sideways as the thumb moves.
void TestHaupt::speedBarWheel()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(int, value);
    WindowFixture f;
    // The wheel event is sent straight to each bar without showing the window. Both bars start at
    // 20, so each must land on the tabled value.
    for (QScrollBar *bar : {f.window.ui.HScroll_SPEED_H, f.window.ui.HScroll_SPEED_V}) {
        // The event is placed at the middle of the bar, in local coordinates and the matching
        // global ones.
        const QPointF inside(bar->width() / 2.0, bar->height() / 2.0);
        QWheelEvent wheel(inside, bar->mapToGlobal(inside), QPoint(), angleDelta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
        QCOMPARE(bar->value(), value);
    }
}

void TestHaupt::speedBarShowsTheFocus_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("before"); // the stop before it in the Tab round
    // The "before" stops match the keyboard order: field 0 comes just before the pan bar, and the
    // pan bar comes before the tilt bar.
    QTest::newRow("pan") << "HScroll_SPEED_H"
                         << "Text_B0(0)";
    QTest::newRow("tilt") << "HScroll_SPEED_V"
                          << "HScroll_SPEED_H";
}

// Reached by Tab, a bar looks different from the same bar without the focus,
// and looks as before once Tab has moved on.
void TestHaupt::speedBarShowsTheFocus()
{
    QFETCH(QString, bar);
    QFETCH(QString, before);
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QWidget *speed = controlNamed(f.window, bar);
    // The focus is put on the stop before the bar, so the bar is grabbed without the focus and
    // then reached by a real Tab.
    controlNamed(f.window, before)->setFocus();
    const QImage unfocused = speed->grab().toImage();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), speed);
    const QImage focused = speed->grab().toImage();
    QVERIFY(focused != unfocused);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != speed);
    // Once Tab has moved on, the bar must paint exactly as it did before it had the focus.
    QCOMPARE(speed->grab().toImage(), unfocused);
}

void TestHaupt::menuTree()
{
    WindowFixture f;
    HAUPT &w = f.window;
    QStringList bar;
    // Top-level entries are collected by text; "open", "close" and "?" are actions on the bar
    // itself, not submenus.
    for (QAction *a : w.menuBar()->actions())
        bar << a->text();
    QCOMPARE(bar, (QStringList{"Datei", "open", "close", "Optionen", "?"}));
    // Each menu is compared as an exact action list, so an added entry also fails.
    QCOMPARE(w.ui.MENUE_DATEI->menu()->actions(), QList<QAction *>{w.ui.MENUE_END});
    QCOMPARE(w.ui.MEBUE_OPTIONEN->menu()->actions(),
             (QList<QAction *>{w.ui.MENUE_PORT, w.ui.PORTSCAN, w.ui.Settings}));
    QCOMPARE(w.ui.PORTSCAN->text(), QStringLiteral("Port Scan"));
    QCOMPARE(w.ui.Settings->text(), QStringLiteral("Port Settings"));
    for (QAction *a : {w.ui.MENUE_OPEN, w.ui.MENUE_CLOSE, w.ui.MENUE_HILFE})
        QVERIFY(!a->menu());
    // No action anywhere in the window may carry a keyboard shortcut.
    for (QAction *a : w.findChildren<QAction *>())
        QVERIFY(a->shortcut().isEmpty());

    // After the first tick, with the port closed.
    QVERIFY(w.ui.MENUE_PORT->isEnabled());
    QVERIFY(w.ui.MENUE_OPEN->isEnabled());
    // Of the actions checked, only Close is disabled while the port is closed.
    QVERIFY(!w.ui.MENUE_CLOSE->isEnabled());
    for (QAction *a : {w.ui.MENUE_END, w.ui.PORTSCAN, w.ui.Settings, w.ui.MENUE_HILFE})
        QVERIFY(a->isEnabled());
}

void TestHaupt::startUpShowsCentredWindowWithClockAndFocusOnDown()
{
    // Module1_Main returns the window it has built and shown.
    HAUPT *w = Module1_Main();
    QVERIFY(w->isVisible());
    // The title must be a clock time, h:mm:ss or hh:mm:ss, then any text, ending in " COM:1".
    QVERIFY2(
        QRegularExpression(R"(^\d{1,2}:\d\d:\d\d.* COM:1$)").match(w->windowTitle()).hasMatch(),
        qPrintable(w->windowTitle()));
    QCOMPARE(w->ui.Timer1->interval(), 1000);
    // The focus starts on pad button 4, the one captioned DOWN.
    QCOMPARE(w->focusWidget(), w->ui.Command1_ZELO[4]);
    const QRect screen = w->screen()->availableGeometry();
    // The window's outer frame, not only its client area, must be centred on the screen's
    // available area to within one pixel.
    QVERIFY(qAbs(w->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(w->frameGeometry().center().y() - screen.center().y()) <= 1);
    const TestScreen density;
    QCOMPARE(density.deviceRect(w->ui.client->geometry()).size(),
             density.devicePixels(QRect(0, 0, 8100, 8928)).size());
    // A QPointer becomes null when the window is deleted, and QTRY_VERIFY waits for that while the
    // event loop runs.
    QPointer<HAUPT> guard(w);
    w->close();
    QTRY_VERIFY(guard.isNull()); // the window deletes itself when closed
}

void TestHaupt::closingTheWindowClosesThePort()
{
    TemporaryConfigHome home;
    PseudoTerminal line;
    // The pseudo terminal is bound as port 1, the port the title names at start.
    QVERIFY(line.bindAs(1));
    QPointer<HAUPT> w = Module1_Main();
    // The port is opened through the handler behind the Open menu entry before the window is
    // closed.
    w->portCommands().MENUE_OPEN_Click();
    QVERIFY(w->ui.MSComm1->PortOpen());
    w->close();
    QTRY_VERIFY(w.isNull());
    // With the device side released, the pty can be opened exclusively again.
    SerialControl again;
    QVERIFY(again.setPortOpen(true).ok());
}

// "Port not open" alone makes a box so narrow that a window manager cuts its
// title "ZELO" to "...".
void TestHaupt::messageBoxShowsItsTitle()
{
    QPointer<HAUPT> w = Module1_Main();
    QString text, title;
    int width = 0;
    int needed = 0;
    // The single-shot timer runs inside the event loop of the modal box that the TX click opens.
    // The box is read and closed with Return there, so mouseClick can return.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        width = box->width();
        // messageBoxWidthForTitle gives the width the box needs to show its title in the box's own
        // font.
        needed = messageBoxWidthForTitle(box->font(), title);
        QTest::keyClick(box, Qt::Key_Return);
    });
    // TX with the port closed brings up the "Port not open" box.
    QTest::mouseClick(w->ui.Command_ZELO_TX, Qt::LeftButton);
    QCOMPARE(text, QStringLiteral("Port not open"));
    QCOMPARE(title, QStringLiteral("ZELO"));
    // The box must be at least as wide as its title needs; the failure message prints both widths.
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    w->close();
    QTRY_VERIFY(w.isNull());
}

// The real key, pressed where the focus is, not a walk along Qt's focus chain:
// a control that swallows Tab (the log box once did) stops the walk.
void TestHaupt::tabKeyWalksTheOrderRoundAndBack()
{
    WindowFixture f;
    HAUPT &w = f.window;
    // The log holds a line ending in CR LF, so a log box that took Tab as text would both stop the
    // walk and change its contents.
    const QString log = QStringLiteral("FF,1,0,8,0,14,1D,\r\n");
    w.ui.Text1->setText(log);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const std::vector<QWidget *> order = keyboardOrder(w);
    order.front()->setFocus();
    QCOMPARE(QApplication::focusWidget(), order.front());

    // Each Tab moves one stop forward. After order.size() presses, step % size is 0, so the focus
    // must be back on the first stop.
    for (std::size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == order[step % order.size()],
                 qPrintable(QString("Tab %1 reached %2")
                                .arg(step)
                                .arg(QApplication::focusWidget()->objectName())));
    }
    for (std::size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        // Shift+Tab goes backward: step 1 expects the last stop, index size - 1, and the final
        // step comes back to index 0.
        QVERIFY2(QApplication::focusWidget() == order[(order.size() - step) % order.size()],
                 qPrintable(QString("Shift+Tab %1 reached %2")
                                .arg(step)
                                .arg(QApplication::focusWidget()->objectName())));
    }
    // The log text must be unchanged after all the Tab and Shift+Tab presses.
    QCOMPARE(w.ui.Text1->text(), log);
}

void TestHaupt::windowShrinksAndGrowsWithoutMovingAnything()
{
    WindowFixture f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    std::map<QWidget *, QRect> places;
    // Every widget below the client area is recorded with its place, nested ones included, because
    // findChildren searches recursively.
    for (QWidget *control : w.ui.client->findChildren<QWidget *>())
        places[control] = control->geometry();
    auto nothingMoved = [&] {
        for (const auto &[control, place] : places) {
            if (control->geometry() != place)
                return false;
        }
        return true;
    };

    // Only the toolkit's own smallest window limits shrinking.
    const QSize small(200, 150);
    // The window's minimum size must allow 200 x 150, so the resize below is not held back by a
    // minimum.
    QVERIFY(w.minimumSize().width() <= small.width());
    QVERIFY(w.minimumSize().height() <= small.height());
    w.resize(small);
    // QTRY_COMPARE waits because a window manager may apply the resize later.
    QTRY_COMPARE(w.size(), small);
    QVERIFY(nothingMoved());

    // Growing goes 100 pixels past the size hint in each direction.
    const QSize large = w.sizeHint() + QSize(100, 100);
    w.resize(large);
    QTRY_COMPARE(w.size(), large);
    QVERIFY(nothingMoved());
    // Beyond the controls lies the window's own background: past the design's
    // client area, right of the frames and below the log box.
    const QImage shown = w.grab().toImage();
    const QColor background = w.palette().color(QPalette::Window);
    const qreal ratio = shown.devicePixelRatio();
    const qreal dpi = w.screen()->logicalDotsPerInch();
    // Twips become logical pixels at dpi / 1440, then window coordinates, then image pixels by the
    // ratio. At 96 dpi, (8500, 9300) becomes about (567, 620) in the client area.
    for (const QPoint twips : {QPoint(8500, 9300), QPoint(7900, 4000), QPoint(1500, 8400)}) {
        const QPoint logical = w.ui.client->mapTo(&w, (QPointF(twips) * dpi / 1440).toPoint());
        QCOMPARE(shown.pixelColor(logical * ratio), background);
    }
}

void TestHaupt::textsFitTheirRoom_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text"); // empty: the control's own caption

    // Labels are checked with their own captions.
    for (const char *label : {"Label1", "Label3"})
        QTest::newRow(label) << label << QString();
    for (int member : {0, 1, 2, 3, 4, 5, 7})
        QTest::addRow("Label2(%d)", member) << QString("Label2(%1)").arg(member) << QString();
    // Every field must fit "FF", and field 5 must also fit "FFFF" and "100".
    for (int field = 0; field < kFrameLength; ++field)
        QTest::addRow("Text_B0(%d)", field) << QString("Text_B0(%1)").arg(field) << "FF";
    QTest::newRow("FFFF in field 5") << "Text_B0(5)"
                                     << "FFFF";
    QTest::newRow("100 in field 5") << "Text_B0(5)"
                                    << "100";
    // Buttons 1 to 10 are the pad and lens buttons that have captions; 0 and 11 to 14 have none.
    for (int button = 1; button <= 10; ++button)
        QTest::addRow("Command1_ZELO(%d)", button)
            << QString("Command1_ZELO(%1)").arg(button) << QString();
    for (const char *button :
         {"Command_PLUS(0)", "Command_MINUS(0)", "Command_ZELO_TX", "CommandHILFE1"})
        QTest::newRow(button) << button << QString();
}

namespace {

// The width a control gives its text, measured the way the control lays it out.
int roomFor(QWidget *control)
{
    // A line edit's room is its contents rectangle from the style, less its text margins and the
    // 2-pixel gap on each side.
    if (auto *field = qobject_cast<QLineEdit *>(control)) {
        QStyleOptionFrame option;
        option.initFrom(field);
        // The frame width goes into the option so that the style subtracts the border when the
        // field has one.
        option.lineWidth =
            field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QRect contents =
            field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QMargins margins = field->textMargins();
        constexpr int kInnerMargin = 2; // QLineEdit keeps this beside its text
        return contents.width() - margins.left() - margins.right() - 2 * kInnerMargin;
    }
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        if (!button->icon().isNull())
            return button->width(); // a graphical button's caption spans the button
        QStyleOptionButton option;
        option.initFrom(button);
        // A text-only button's room is the contents rectangle its style reports, inside the bevel.
        return button->style()
            ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
            .width();
    }
    // Other controls, such as labels, give their contents rectangle.
    return control->contentsRect().width();
}

QString textOf(QWidget *control)
{
    // Labels are tried first, then any button; anything else is taken to be a line edit.
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    return qobject_cast<QLineEdit *>(control)->text();
}

} // namespace

void TestHaupt::textsFitTheirRoom()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QWidget *widget = controlNamed(f.window, control);
    QVERIFY(widget);
    // The list starts with the row's text, or with the control's own caption when the row gives
    // none.
    QStringList texts{text.isEmpty() ? textOf(widget) : text};
    // A field must hold any hex digits up to its limit.
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        // A field also gets one text per hex digit, repeated to its maximum length, such as "8888"
        // in field 5 with its limit of four.
        for (QChar digit : QStringLiteral("0123456789ABCDEF"))
            texts << QString(field->maxLength(), digit);
    }
    for (const QString &shown : texts) {
        // A field picks its face for the text it holds.
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            field->setText(shown);
        const QFontMetrics metrics = widget->fontMetrics();
        // The room is measured again for each text, after the field has taken that text.
        const int room = roomFor(widget);
        QVERIFY2(metrics.horizontalAdvance(shown) <= room,
                 qPrintable(QString("\"%1\" is %2 px wide, the room %3 px")
                                .arg(shown)
                                .arg(metrics.horizontalAdvance(shown))
                                .arg(room)));
        // Height is checked only for labels and fields, whose line of text must fit their contents
        // rectangle.
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QLineEdit *>(widget))
            QVERIFY(metrics.height() <= widget->contentsRect().height());
    }
}

void TestHaupt::byteFieldDigitsAreLargeWholeAndCentred_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");

    for (int field = 0; field < kFrameLength; ++field) {
        // "WW" is not hex, but the field accepts it and it gives wide ink; "0" checks a single
        // digit.
        for (const char *text : {"FF", "88", "00", "1D", "0", "WW"})
            QTest::addRow("field %d %s", field, text) << field << text;
    }
    // The longer texts are only tried in field 5, the one field that holds more than two
    // characters.
    for (const char *text : {"100", "FFFF", "8888", "1234"})
        QTest::addRow("field 5 %s", text) << 5 << text;
}

namespace {

// Where the text's dark pixels lie, in device pixels of the grabbed image.
QRect inkIn(const QImage &image, const QRect &area)
{
    // Uniting an empty QRect with a pixel gives that pixel, so ink grows to the bounding box of
    // all dark pixels and stays empty when there are none.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Gray below 128 counts as ink; anti-aliased edges lighter than that are left out.
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

// Measured on the screen: the text stands whole inside the border, its ink
// centred to the pixel, black; two digits are as tall as the window's text.
void TestHaupt::byteFieldDigitsAreLargeWholeAndCentred()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QLineEdit *box = f.window.ui.Text_B0[field];
    box->setText(text);
    // The field must keep the text unchanged, or the measurement would be of other characters.
    QCOMPARE(box->text(), text);

    // RGB32 gives pixel() one fixed format for the gray and colour checks below.
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shown.devicePixelRatio();
    // Inside the 1-px border.
    const QRect inside = QRect(QPoint(0, 0), shown.size()).adjusted(1, 1, -1, -1);
    // The border can be wider than one device pixel on a scaled screen: at ratio 1.5 it counts as
    // 2, and the ink must lie inside this stricter room.
    const int border = int(std::ceil(ratio));
    const QRect room = QRect(QPoint(0, 0), shown.size()).adjusted(border, border, -border, -border);
    const QRect ink = inkIn(shown, inside);
    QVERIFY(!ink.isEmpty());
    const QString where = QString("ink %1,%2 %3x%4 in %5x%6")
                              .arg(ink.x())
                              .arg(ink.y())
                              .arg(ink.width())
                              .arg(ink.height())
                              .arg(shown.width())
                              .arg(shown.height());

    // Whole: inside the border, and as wide as the text's own ink.
    QVERIFY2(room.contains(ink), qPrintable(where));
    // The same text is drawn alone in the field's font on white, with room to spare, to learn how
    // wide its ink is when nothing clips it.
    QImage alone(QSize(200, 60) * ratio, QImage::Format_RGB32);
    alone.setDevicePixelRatio(ratio);
    alone.fill(Qt::white);
    QPainter painter(&alone);
    painter.setFont(box->font());
    painter.setPen(Qt::black);
    painter.drawText(QPoint(20, 40), text);
    painter.end();
    const QRect whole = inkIn(alone, alone.rect());
    // A clipped glyph would make the field's ink narrower than this by more than one pixel.
    QVERIFY2(qAbs(ink.width() - whole.width()) <= 1, qPrintable(where));

    // Centred each way: to the pixel at 96 dpi; on a scaled screen, where
    // a line edit places its text on whole pixels of the window, within one
    // of those.
    const int offCentre = ratio == 1 ? 1 : int(2 * ratio);
    const int leftGap = ink.left() - room.left();
    const int rightGap = room.right() - ink.right();
    const int topGap = ink.top() - room.top();
    const int bottomGap = room.bottom() - ink.bottom();
    QVERIFY2(qAbs(leftGap - rightGap) <= offCentre, qPrintable(where));
    QVERIFY2(qAbs(topGap - bottomGap) <= offCentre, qPrintable(where));

    // Black on the field's colour.
    int darkest = 255;
    // Over the ink's bounding box the darkest gray must be at most 0x20, so the text is drawn
    // black and not grey.
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    }
    QVERIFY2(darkest <= 0x20, qPrintable(QString("darkest %1").arg(darkest)));
    // The top-left corner of the room must show the field's base colour.
    QCOMPARE(shown.pixelColor(room.topLeft()), box->palette().color(QPalette::Base));

    // Two hex digits are as tall as the dialog font's: 9 px or more at 96 dpi.
    if (text.size() == 2 && text != "WW")
        QVERIFY2(ink.height() >= int(9 * ratio), qPrintable(where));
}

void TestHaupt::padButtonsShowTheirPicturePixelForPixel_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<Picture>("picture");
    // Buttons 0 to 4 show the stop sign and the four arrows, in the pad's index order.
    QTest::newRow("stop") << 0 << Picture::StopSign;
    QTest::newRow("left") << 1 << Picture::LeftArrow;
    QTest::newRow("right") << 2 << Picture::RightArrow;
    QTest::newRow("up") << 3 << Picture::UpArrow;
    QTest::newRow("down") << 4 << Picture::DownArrow;
}

// At any screen density the 32 x 32 image appears unscaled, centred across the
// button; the captionless stop sign stands in its middle.
void TestHaupt::padButtonsShowTheirPicturePixelForPixel()
{
    QFETCH(int, button);
    QFETCH(Picture, picture);
    WindowFixture f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The whole window is grabbed in ARGB32, so image and screen pixels compare as the same 32-bit
    // values.
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = shown.devicePixelRatio();
    // The picture is taken at 32 pixels, the size it must keep on screen at any density.
    const QImage image = pictureImage(picture, 32);
    QAbstractButton *pad = w.ui.Command1_ZELO[button];
    // The button's rectangle is moved into window coordinates and scaled by the ratio, giving
    // device pixels of the grab.
    const QRectF area(QPointF(pad->mapTo(&w, QPoint(0, 0))) * ratio, QSizeF(pad->size()) * ratio);

    auto matchesAt = [&](int left, int top) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Fully transparent picture pixels are skipped because the button shows through
                // there; every other pixel must match exactly.
                if (qAlpha(pixel) && shown.pixel(left + x, top + y) != pixel)
                    return false;
            }
        }
        return true;
    };
    std::vector<QPoint> found;
    // Every position where the picture fits inside the button is tried. A scaled or blurred
    // picture gives no match, and a repeated one gives more than one.
    for (int top = int(area.top()); top + image.height() <= int(area.bottom()); ++top) {
        for (int left = int(area.left()); left + image.width() <= int(area.right()); ++left) {
            if (matchesAt(left, top))
                found.emplace_back(left, top);
        }
    }
    QCOMPARE(found.size(), std::size_t(1));
    // The centre of a 32-pixel picture lies 16 pixels in from its top-left corner.
    const QPointF centre = QPointF(found.front()) + QPointF(16, 16);
    QVERIFY2(qAbs(centre.x() - area.center().x()) <= 1,
             qPrintable(QString("%1 vs %2").arg(centre.x()).arg(area.center().x())));
    // Of these five buttons, only the stop button has no caption, so it is centred both ways; a
    // captioned button's picture sits above the middle.
    if (pad->text().isEmpty())
        QVERIFY2(qAbs(centre.y() - area.center().y()) <= 1,
                 qPrintable(QString("%1 vs %2").arg(centre.y()).arg(area.center().y())));
    else
        QVERIFY(centre.y() < area.center().y()); // the caption goes below
}

void TestHaupt::controlsCarryTheirDesignNames()
{
    WindowFixture f;
    HAUPT &w = f.window;
    // Names are compared as written, including "MEBUE_OPTIONEN", and the window itself must be
    // named "HAUPT".
    std::map<QString, QObject *> expected{
        {"HAUPT", &w},
        {"Text1", w.ui.Text1},
        {"Frame_ZELO", w.ui.Frame_ZELO},
        {"Frame4", w.ui.Frame4},
        {"Frame2", w.ui.Frame2},
        {"Frame1", w.ui.Frame1},
        {"Label1", w.ui.Label1},
        {"Label3", w.ui.Label3},
        {"HScroll_SPEED_H", w.ui.HScroll_SPEED_H},
        {"HScroll_SPEED_V", w.ui.HScroll_SPEED_V},
        {"Command_ZELO_TX", w.ui.Command_ZELO_TX},
        {"CommandHILFE1", w.ui.CommandHILFE1},
        {"Timer1", w.ui.Timer1},
        {"MSComm1", w.ui.MSComm1},
        {"MENUE_DATEI", w.ui.MENUE_DATEI},
        {"MENUE_END", w.ui.MENUE_END},
        {"MENUE_OPEN", w.ui.MENUE_OPEN},
        {"MENUE_CLOSE", w.ui.MENUE_CLOSE},
        {"MEBUE_OPTIONEN", w.ui.MEBUE_OPTIONEN},
        {"MENUE_PORT", w.ui.MENUE_PORT},
        {"PORTSCAN", w.ui.PORTSCAN},
        {"Settings", w.ui.Settings},
        {"MENUE_HILFE", w.ui.MENUE_HILFE},
    };
    // Array members follow the Name_index pattern that controlNamed builds, such as
    // Command1_ZELO_14.
    for (int i = 0; i < kCommandButtonCount; ++i)
        expected[QString("Command1_ZELO_%1").arg(i)] = w.ui.Command1_ZELO[i];
    for (int i = 0; i < kFrameLength; ++i) {
        expected[QString("Text_B0_%1").arg(i)] = w.ui.Text_B0[i];
        expected[QString("Command_PLUS_%1").arg(i)] = w.ui.Command_PLUS[i];
        expected[QString("Command_MINUS_%1").arg(i)] = w.ui.Command_MINUS[i];
    }
    // Label2 yields its members by key, so the names run Label2_0 to Label2_5 and then Label2_7.
    for (const auto &[member, label] : w.ui.Label2)
        expected[QString("Label2_%1").arg(member)] = label;

    // On failure the message gives the name the object really has.
    for (const auto &[name, object] : expected)
        QVERIFY2(object->objectName() == name, qPrintable(name + " is " + object->objectName()));
}

void TestHaupt::screenReaderNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description"); // empty: not checked

    const auto button = QAccessible::Button;
    QTest::newRow("stop") << "Command1_ZELO(0)" << button << "STOP" << QString();
    QTest::newRow("left") << "Command1_ZELO(1)" << button << "left" << QString();
    QTest::newRow("right") << "Command1_ZELO(2)" << button << "reight" << QString();
    QTest::newRow("up") << "Command1_ZELO(3)" << button << "UP" << QString();
    QTest::newRow("down") << "Command1_ZELO(4)" << button << "DOWN" << QString();
    QTest::newRow("zoom in") << "Command1_ZELO(5)" << button << "Z+"
                             << "Zoom in";
    QTest::newRow("call preset") << "Command1_ZELO(10)" << button << "Call P" << QString();
    // Buttons 11 to 14 have no caption, so their names say which button they are and that it has
    // no command.
    for (int i = 11; i <= 14; ++i)
        QTest::addRow("button %d", i) << QString("Command1_ZELO(%1)").arg(i) << button
                                      << QString("Button %1, no command").arg(i) << QString();
    QTest::newRow("pan speed") << "HScroll_SPEED_H" << QAccessible::ScrollBar << "Pan speed H"
                               << QString();
    QTest::newRow("tilt speed") << "HScroll_SPEED_V" << QAccessible::ScrollBar << "Tilt speed V"
                                << QString();
    // Field i is named after its column label and described by its tool tip, the same texts
    // startState checks on fields 0 and 3.
    const QStringList columns{"STX", "Adr", "C1", "C2", "D1", "D2", "PS"};
    const QStringList tips{
        "Byte 1 (STX) - Start of Text, fixed to A0",
        "Byte 2 (Camera Address) - logical address of the camera being controlled (Address 1 "
        "is 00)",
        "Byte 3 - Command 1",
        "Byte 3 - Command 4",
        "Byte 5 - Data 1",
        "Byte 6 - Data 2",
        "Byte 7 (ETX) - End of Text, fixed to AF"};
    for (int i = 0; i < kFrameLength; ++i) {
        QTest::addRow("field %d", i)
            << QString("Text_B0(%1)").arg(i) << QAccessible::EditableText << columns[i] << tips[i];
    }
    QTest::newRow("plus 0") << "Command_PLUS(0)" << button << "STX +" << QString();
    QTest::newRow("minus 6") << "Command_MINUS(6)" << button << "PS -" << QString();
    QTest::newRow("log") << "Text1" << QAccessible::EditableText << "Log" << QString();
    QTest::newRow("help button") << "CommandHILFE1" << button << "? Command table"
                                 << "Opens the command table beside this window";
    QTest::newRow("transmit") << "Command_ZELO_TX" << button << "TX" << QString();
    // The pad frame's name ends in "3" because the test sets that title before asking.
    QTest::newRow("pad frame") << "Frame_ZELO" << QAccessible::Grouping << "Direction pad 3"
                               << "Number of the last button pressed";
    QTest::newRow("speed frame") << "Frame4" << QAccessible::Grouping << "Speed" << QString();
    QTest::newRow("label") << "Label2(0)" << QAccessible::StaticText << "STX" << QString();
}

void TestHaupt::screenReaderNames()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    WindowFixture f;
    // A frame with a caption (the pad's, after a press): no button in it may
    // take that caption as its name.
    f.window.ui.Frame_ZELO->setTitle(QStringLiteral("3"));
    // Frame2 gets a caption too, because buttons 5 to 14 sit in it.
    f.window.ui.Frame2->setTitle(QStringLiteral("7"));
    QAccessibleInterface *spoken =
        QAccessible::queryAccessibleInterface(controlNamed(f.window, control));
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), role);
    QCOMPARE(spoken->text(QAccessible::Name), name);
    if (!description.isEmpty())
        QCOMPARE(spoken->text(QAccessible::Description), description);
}

void TestHaupt::padCaptionIsSpoken_data()
{
    QTest::addColumn<QList<int>>("pressed");
    QTest::addColumn<QString>("name");
    // Before any press the frame has no caption, so its name is "Direction pad" alone.
    QTest::newRow("nothing yet") << QList<int>{} << "Direction pad";
    QTest::newRow("UP") << QList<int>{3} << "Direction pad 3";
    // Button 14 sits in Frame2, yet pressing it also sets the pad's caption.
    QTest::newRow("UP, then button 14") << QList<int>{3, 14} << "Direction pad 14";
    QTest::newRow("Z+, then stop") << QList<int>{5, 0} << "Direction pad 0";
}

// What the pad's caption shows after each press, a screen reader hears as
// the frame's name.
void TestHaupt::padCaptionIsSpoken()
{
    QFETCH(QList<int>, pressed);
    QFETCH(QString, name);
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QAccessibleInterface *pad = QAccessible::queryAccessibleInterface(f.window.ui.Frame_ZELO);
    QVERIFY(pad);
    for (int index : pressed) {
        QAbstractButton *button = f.window.ui.Command1_ZELO[index];
        // The click lands at the button's centre, so the press reaches the button itself.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Each press writes the button's index as the pad caption.
        QCOMPARE(f.window.ui.Frame_ZELO->title(), QString::number(index));
    }
    QCOMPARE(pad->text(QAccessible::Name), name);
    QCOMPARE(pad->text(QAccessible::Description),
             QStringLiteral("Number of the last button pressed"));
}

void TestHaupt::spokenNameHoldsTheVisibleLabel_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("labelledBy"); // the control that shows its label; empty: none

    // Each button is labelled by its own caption. Captionless buttons are included, since for them
    // only a non-empty name is required.
    for (int i = 0; i < kCommandButtonCount; ++i) {
        const QString button = QString("Command1_ZELO(%1)").arg(i);
        QTest::newRow(qPrintable(button)) << button << button;
    }
    const QStringList columnLabels{"Label2(0)", "Label2(1)", "Label2(2)", "Label2(3)",
                                   "Label2(4)", "Label2(5)", "Label2(7)"};
    for (int i = 0; i < kFrameLength; ++i) {
        for (const char *array : {"Command_PLUS", "Command_MINUS"}) {
            const QString button = QString("%1(%2)").arg(array).arg(i);
            QTest::newRow(qPrintable(button)) << button << button;
        }
        // Each field is labelled by the column label above it; field 6 uses Label2(7) because
        // Label2 has no member 6.
        QTest::addRow("Text_B0(%d)", i) << QString("Text_B0(%1)").arg(i) << columnLabels[i];
        QTest::newRow(qPrintable(columnLabels[i])) << columnLabels[i] << columnLabels[i];
    }
    QTest::newRow("HScroll_SPEED_H") << "HScroll_SPEED_H"
                                     << "Label1";
    QTest::newRow("HScroll_SPEED_V") << "HScroll_SPEED_V"
                                     << "Label3";
    for (const char *self : {"Label1", "Label3", "Command_ZELO_TX", "CommandHILFE1", "Frame_ZELO",
                             "Frame4", "Frame2", "Frame1"})
        QTest::newRow(self) << self << self;
    // The log box has no visible label, so only a non-empty name is required of it.
    QTest::newRow("Text1") << "Text1" << QString();
}

namespace {

// What a sighted user reads on a control.
QString shownLabel(QWidget *control)
{
    // A group box is tried first, so a frame's title counts as its label.
    if (auto *frame = qobject_cast<QGroupBox *>(control))
        return frame->title();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    // Controls of any other kind show no label of their own.
    return {};
}

} // namespace

// Screen reader, voice control and screen agree: a control's spoken name
// holds the label shown on it or beside it, also after the pad's caption
// changes; a control without a label still has a name.
void TestHaupt::spokenNameHoldsTheVisibleLabel()
{
    QFETCH(QString, control);
    QFETCH(QString, labelledBy);
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QWidget *widget = controlNamed(f.window, control);
    QVERIFY(widget);
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(spoken);
    const QString label =
        labelledBy.isEmpty() ? QString() : shownLabel(controlNamed(f.window, labelledBy));
    const QString name = spoken->text(QAccessible::Name);
    // name.contains of an empty label always holds, so for unlabelled controls this line is the
    // only check on the name.
    QVERIFY2(!name.isEmpty(), qPrintable(control));
    QVERIFY2(name.contains(label), qPrintable(QString("\"%1\" in \"%2\"").arg(label, name)));

    // Pressing button 14 sets the pad caption to "14"; Frame_ZELO's name must follow it, and no
    // other name may lose its label.
    QTest::mouseClick(f.window.ui.Command1_ZELO[14], Qt::LeftButton);
    const QString after = spoken->text(QAccessible::Name);
    // The label is read again after the click because the pad frame's label has changed.
    const QString labelAfter =
        labelledBy.isEmpty() ? QString() : shownLabel(controlNamed(f.window, labelledBy));
    QVERIFY2(after.contains(labelAfter),
             qPrintable(QString("\"%1\" in \"%2\"").arg(labelAfter, after)));
}

ZELO_WINDOW_TEST_MAIN(TestHaupt)
#include "tst_haupt.moc"
