// SPDX-License-Identifier: MIT
#include "helpescape.h"
#include "helptable.h"
#include "helptableaccessible.h"
#include "hilfe1.h"
#include "windowtest.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace zelo;

namespace {

// Visible help windows, whether or not the instance pointer still knows them.
int visibleHelpWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Only help windows are counted, and only while shown, so a closed window still waiting
        // for its deferred deletion adds nothing; cleanup expects 0 and the opening tests expect
        // 1.
        if (qobject_cast<HILFE1 *>(widget) && widget->isVisible())
            ++count;
    }
    return count;
}

// Lets deferred deletions of closed windows happen.
void flushDeletions()
{
    // Windows with WA_DeleteOnClose are removed through a posted deferred delete, so those events
    // are sent first; processEvents then handles whatever the deletions themselves posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Colours are compared by their #rrggbb names, so a failing QCOMPARE prints readable colours and
// the alpha byte takes no part in the comparison.
QString rgbName(QRgb rgb)
{
    return QColor::fromRgb(rgb).name();
}

// The client area, 9288 x 10824 twips, in device pixels at the density of this run.
QSize designedClientSize()
{
    // Twips convert at 1440 per inch, rounded: at 96 dpi 9288 × 96 / 1440 = 619.2 gives 619, and
    // 10824 gives 721.6, so 722; at 144 dpi, 928.8 and 1082.4 give 929 and 1082.
    const std::map<int, QSize> sizes{
        {96, {619, 722}},
        {120, {774, 902}}, // the whole picture with a narrow margin
        {144, {929, 1082}},
        {192, {1238, 1444}}, // twice 619 x 722: the ratio is 2
    };
    // A density outside the table gives an invalid QSize, which no real window size equals, so
    // every size check fails rather than passing by chance.
    const auto size = sizes.find(TestScreen::requestedDensity());
    return size == sizes.end() ? QSize() : size->second;
}

QSize deviceSize(const QWidget *window)
{
    // geometry() excludes the frame, so this is the client area the twips describe, taken to
    // device pixels to match designedClientSize at each density.
    return TestScreen().deviceRect(window->geometry()).size();
}

} // namespace

// Slots run in the order declared, and cleanup runs after each one, so every test starts with no
// help window.
class TestHilfe1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // The picture
    void pictureSizeAndFormat();
    void picturePixels_data();
    void picturePixels();
    void everyCellHasText_data();
    void everyCellHasText();
    void twoLineCellsBreakWhereGiven_data();
    void twoLineCellsBreakWhereGiven();

    // The window
    void windowLooksAsLaidOut();
    void windowShowsPictureAtTopLeftUnscaled();
    void beyondThePictureIsTheWindowBackground();

    // Opening and closing
    void modelessOpeningKeepsOneInstance();
    void clicksOnTheWindow_data();
    void clicksOnTheWindow();
    void closeButtonDestroysAndNextOpeningCreatesAnew();
    void menuOpensModalAndReturnsWhenClosed();
    void menuWhileModelessIsOpenReturnsAtOnce();

    // For a screen reader
    void readsAsAWindowHoldingTheTable();
    void tableRowsReadAsListed_data();
    void tableRowsReadAsListed();
    void keyboardStartsInTheTable();
    void arrowKeysMoveByCell_data();
    void arrowKeysMoveByCell();
    void everyCellIsReachedWithItsHeaders();
    void escapeCloses_data();
    void escapeCloses();
};

void TestHilfe1::initTestCase()
{
    // Runs once before the first test; the density comes first because every expected size in
    // device pixels depends on it.
    TestScreen::checkDensity();
    // As start-up does it.
    installHelpWindowAccessibility();
}

void TestHilfe1::cleanup()
{
    // A window a failing test left open is closed as a user would close it. After the deferred
    // deletions, neither an instance nor a visible help window may remain, or the next test would
    // find this one's window.
    if (HILFE1 *window = HILFE1::instance())
        window->close();
    flushDeletions();
    QVERIFY(!HILFE1::instance());
    QCOMPARE(visibleHelpWindows(), 0);
}

void TestHilfe1::pictureSizeAndFormat()
{
    const QImage picture = HelpTable::paint();
    // The picture has a fixed size and ratio 1 at every density;
    // windowShowsPictureAtTopLeftUnscaled relies on this to compare the window pixel for pixel.
    QCOMPARE(picture.size(), QSize(762, 893));
    QCOMPARE(picture.devicePixelRatio(), 1.0);
    QVERIFY(!picture.hasAlphaChannel());
    QCOMPARE(picture.depth(), 32); // 24-bit colour stored in 32-bit words
}

void TestHilfe1::picturePixels_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRgb>("expected");

    // Expected colours are opaque ARGB values; rgbName compares only their RGB parts.
    const QRgb grid = 0xFF556B2F;
    const QRgb header = 0xFF7FBA00;
    const QRgb white = 0xFFFFFFFF;

    // Every vertical line, crossing the "Up" row, and next to it white again.
    for (const int x : {8, 208, 272, 352, 415, 479, 581, 684, 748}) {
        // Each line is checked inside the "Up" row at y=50 and inside the header at y=12, where
        // the header's fill must not cover it.
        QTest::addRow("vertical line x=%d", x) << x << 50 << grid;
        QTest::addRow("vertical line x=%d in header", x) << x << 12 << grid;
    }
    // Every horizontal line, in the first column's empty right part.
    for (const int y : {9,   45,  82,  118, 155, 191, 228, 264, 300, 337, 373, 410,
                        446, 483, 519, 556, 592, 629, 689, 725, 786, 822, 883})
        QTest::addRow("horizontal line y=%d", y) << 205 << y << grid;
    // The last vertical line, 748, meets the last horizontal line, 883, at the table's bottom
    // right corner.
    QTest::newRow("bottom right corner") << 748 << 883 << grid;

    QTest::newRow("header first cell") << 200 << 12 << header;
    // The header fill runs from x=9, just right of the line at 8, to x=207, just left of the line
    // at 208.
    QTest::newRow("header first cell right edge") << 207 << 40 << header;
    QTest::newRow("header last cell") << 745 << 42 << header;
    QTest::newRow("header left edge") << 9 << 10 << header;

    QTest::newRow("body cell interior") << 200 << 60 << white;
    QTest::newRow("body cell next to left line") << 9 << 60 << white;
    // y=46 is the first pixel below the line at 45, where the header fill has already ended.
    QTest::newRow("first body row top") << 300 << 46 << white;
    // y=640 lies between the lines at 629 and 689, in a 60-pixel row holding two lines of text.
    QTest::newRow("two-line row interior") << 200 << 640 << white;
    QTest::newRow("last body cell") << 745 << 880 << white;

    // The table spans x 8 to 748 and y 9 to 883; every point outside it, up to 761,892, the last
    // pixel of the 762 × 893 picture, is white.
    QTest::newRow("outside top left") << 2 << 2 << white;
    QTest::newRow("left of table") << 7 << 100 << white;
    QTest::newRow("above table") << 100 << 8 << white;
    QTest::newRow("right of table") << 749 << 100 << white;
    QTest::newRow("below table") << 100 << 884 << white;
    QTest::newRow("outside bottom right") << 761 << 892 << white;
}

void TestHilfe1::picturePixels()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QRgb, expected);
    // Static, so the picture is painted once for all rows of this data-driven test, not once per
    // row.
    static const QImage picture = HelpTable::paint();
    QCOMPARE(rgbName(picture.pixel(x, y)), rgbName(expected));
}

void TestHilfe1::everyCellHasText_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Each cell becomes one row, named by its position and its text, so a failure names the cell.
    for (int row = 0; row < HelpTable::kRowCount; ++row) {
        for (int column = 0; column < HelpTable::kColumnCount; ++column)
            QTest::addRow("%d/%d %s", row, column, HelpTable::kCells[row][column]) << row << column;
    }
}

// Dark pixels inside the cell's interior, and only there: text is drawn, and it
// does not spill over a grid line.
void TestHilfe1::everyCellHasText()
{
    QFETCH(int, row);
    QFETCH(int, column);
    static const QImage picture = HelpTable::paint();
    // Only the interior strictly between the cell's grid lines is searched: a cell between lines
    // at 8 and 208 is searched from x 9 to 207.
    const int left = HelpTable::kColumnLines[column] + 1;
    const int right = HelpTable::kColumnLines[column + 1] - 1;
    const int top = HelpTable::kRowLines[row] + 1;
    const int bottom = HelpTable::kRowLines[row + 1] - 1;
    int dark = 0;
    // firstDarkX starts at the right edge so any dark pixel lowers it; with none, dark stays 0 and
    // the test fails before the inset check.
    int firstDarkX = right;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            // A gray below 80 counts as text, so a header's fill must stay at 80 or above, or its
            // border pixels would fail the checks below.
            if (qGray(picture.pixel(x, y)) < 80) {
                ++dark;
                firstDarkX = std::min(firstDarkX, x);
            }
        }
    }
    QVERIFY(dark > 0);
    // Left-aligned with a small inset.
    QVERIFY2(firstDarkX - left <= 8, qPrintable(QString::number(firstDarkX - left)));
    // Nothing dark on the cell's border pixels, so the text stays inside.
    for (int x = left; x <= right; ++x) {
        QVERIFY(qGray(picture.pixel(x, top)) >= 80);
        QVERIFY(qGray(picture.pixel(x, bottom)) >= 80);
    }
    // The left edge is not checked here; only the 8-pixel inset above limits how close text comes
    // to it.
    for (int y = top; y <= bottom; ++y)
        QVERIFY(qGray(picture.pixel(right, y)) >= 80);
}

void TestHilfe1::twoLineCellsBreakWhereGiven_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");

    QTest::newRow("header") << 0 << 0 << "Function" << 36;
    QTest::newRow("Up") << 1 << 4 << "0x08" << 37;
    QTest::newRow("Focus Near") << 12 << 3 << "0x01" << 37;
    QTest::newRow("Set Preset") << 13 << 6 << "Preset ID" << 36;
    QTest::newRow("pan response") << 17 << 0 << "Query Pan Position\nResponse" << 60;
    QTest::newRow("pan response high") << 17 << 5 << "Value\nHigh Byte" << 60;
    QTest::newRow("tilt response low") << 19 << 6 << "Value Low\nByte" << 61;
    QTest::newRow("tilt response code") << 19 << 4 << "0x5B" << 61;
    QTest::newRow("zoom response") << 21 << 0 << "Query Zoom Position\nResponse" << 61;
    QTest::newRow("zoom response code") << 21 << 4 << "0x5D" << 61;
    QTest::newRow("zoom query") << 20 << 7 << "SUM" << 36;
}

void TestHilfe1::twoLineCellsBreakWhereGiven()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, height);
    // The '\n' marks where the picture breaks the line; the accessible name reads it as a space,
    // as everyCellIsReachedWithItsHeaders checks.
    QCOMPARE(QString::fromUtf8(HelpTable::kCells[row][column]), text);
    QCOMPARE(HelpTable::kRowLines[row + 1] - HelpTable::kRowLines[row], height);
}

void TestHilfe1::windowLooksAsLaidOut()
{
    HelpWindow::CommandHILFE1_Click();
    HILFE1 *window = HILFE1::instance();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Form1"));
    // Compared in device pixels, so at 192 dpi a client area of 619 × 722 in logical pixels reads
    // as 1238 × 1444.
    QCOMPARE(deviceSize(window), designedClientSize());
    QVERIFY(window->isWindow());
    QVERIFY(!window->parentWidget());
    // Deletion on close is what lets the tests below see a closed window's QPointer turn null.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!window->testAttribute(Qt::WA_SetWindowIcon));
    QCOMPARE(window->windowModality(), Qt::NonModal);
    // The window has no child widgets: it paints the table itself, and the accessible table is an
    // interface, not a widget.
    QVERIFY(window->findChildren<QWidget *>().isEmpty());
    // An ordinary resizable top-level window with the standard title bar.
    QCOMPARE(window->windowType(), Qt::Window);
    QVERIFY(!(window->windowFlags() & (Qt::FramelessWindowHint | Qt::CustomizeWindowHint |
                                       Qt::MSWindowsFixedSizeDialogHint)));
    QCOMPARE(window->minimumSize(), QSize(0, 0));
    QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred on the primary screen's available area, within one pixel to allow for rounding when
    // a size is odd.
    QVERIFY(qAbs(window->frameGeometry().center().x() - available.center().x()) <= 1);
    QVERIFY(qAbs(window->frameGeometry().center().y() - available.center().y()) <= 1);
}

void TestHilfe1::windowShowsPictureAtTopLeftUnscaled()
{
    HelpWindow::CommandHILFE1_Click();
    HILFE1 *window = HILFE1::instance();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Converted to RGB32 and reset to ratio 1 so that its pixels compare directly with the painted
    // picture's.
    QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown.size(), designedClientSize());
    // One image pixel on each device pixel, as much of it as the window holds.
    const QRect visible = QRect(QPoint(0, 0), shown.size()).intersected(QRect(0, 0, 762, 893));
    const QImage expected = HelpTable::paint().copy(visible).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.copy(visible), expected);
}

void TestHilfe1::beyondThePictureIsTheWindowBackground()
{
    HelpWindow::CommandHILFE1_Click();
    HILFE1 *window = HILFE1::instance();
    // 900 × 1000 is larger than the picture, so the area right of x 761 and below y 892 shows the
    // window's background.
    window->resize(900, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QImage shown = window->grab().toImage();
    const QRgb background = window->palette().color(QPalette::Window).rgb();
    // 761,892 is the picture's last pixel and 748,883 the grid's bottom right corner, both still
    // drawn; column 762 and row 893 are the first outside it.
    QCOMPARE(rgbName(shown.pixel(761, 892)), rgbName(0xFFFFFFFF));
    QCOMPARE(rgbName(shown.pixel(748, 883)), rgbName(HelpTable::kGridColour));
    QCOMPARE(rgbName(shown.pixel(762, 100)), rgbName(background));
    QCOMPARE(rgbName(shown.pixel(100, 893)), rgbName(background));
    QCOMPARE(rgbName(shown.pixel(899, 999)), rgbName(background));
}

void TestHilfe1::modelessOpeningKeepsOneInstance()
{
    QVERIFY(!HILFE1::instance());
    HelpWindow::CommandHILFE1_Click();
    // QPointer turns null if the window is deleted, so it shows whether the second opening reuses
    // the same object.
    QPointer<HILFE1> first = HILFE1::instance();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    HelpWindow::CommandHILFE1_Click();
    // A second opening while the window is shown returns that window and makes no other.
    QCOMPARE(HILFE1::instance(), first.data());
    QCOMPARE(visibleHelpWindows(), 1);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestHilfe1::clicksOnTheWindow_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QPoint>("where");
    QTest::newRow("single click on picture") << false << QPoint(100, 100);
    QTest::newRow("double click on picture") << true << QPoint(100, 100);
    // 208,45 is where a vertical grid line crosses a horizontal one.
    QTest::newRow("double click on grid line") << true << QPoint(208, 45);
    // 610,715 lies inside the client area at every density designedClientSize knows, near its
    // bottom right at 96 dpi.
    QTest::newRow("double click bottom right") << true << QPoint(610, 715);
}

void TestHilfe1::clicksOnTheWindow()
{
    QFETCH(bool, doubleClick);
    QFETCH(QPoint, where);

    HelpWindow::CommandHILFE1_Click();
    QPointer<HILFE1> first = HILFE1::instance();
    QVERIFY(QTest::qWaitForWindowExposed(first));

    // A single click must leave the same window open, even after deferred deletions have run.
    if (!doubleClick) {
        QTest::mouseClick(first, Qt::LeftButton, {}, where);
        flushDeletions();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(HILFE1::instance(), first.data());
        return;
    }

    // A double click closes the window: instance() is null at once, while the object is deleted
    // later, so QTRY_VERIFY waits for the QPointer.
    QTest::mouseDClick(first, Qt::LeftButton, {}, where);
    QVERIFY(!HILFE1::instance());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(visibleHelpWindows(), 0);

    // The next opening builds a new window, centred again.
    HelpWindow::CommandHILFE1_Click();
    QVERIFY(HILFE1::instance());
    QCOMPARE(deviceSize(HILFE1::instance()), designedClientSize());
    QCOMPARE(visibleHelpWindows(), 1);
}

void TestHilfe1::closeButtonDestroysAndNextOpeningCreatesAnew()
{
    HelpWindow::CommandHILFE1_Click();
    QPointer<HILFE1> first = HILFE1::instance();
    // Moved away by the user; a new window must start centred again.
    first->move(0, 0);
    QVERIFY(first->close());
    QVERIFY(!HILFE1::instance());
    // An opening before the old one is gone must still not revive it.
    HelpWindow::CommandHILFE1_Click();
    QPointer<HILFE1> second = HILFE1::instance();
    QVERIFY(second);
    QVERIFY(second != first);
    // The old window goes only through its deferred deletion, and the new one must outlive it.
    QTRY_VERIFY(first.isNull());
    QVERIFY(second);
    QCOMPARE(visibleHelpWindows(), 1);
    // Only x is checked: the new window is centred even though the old one was moved to 0,0.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(second->frameGeometry().center().x() - available.center().x()) <= 1);
}

void TestHilfe1::menuOpensModalAndReturnsWhenClosed()
{
    QWidget mainWindow;
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    // Records what the ticker sees during the modal run; the checks come after MENUE_HILFE_Click
    // returns, in the test function itself.
    struct Seen {
        bool open = false;
        bool applicationModal = false;
        bool activeModal = false;
        bool noOwner = false;
        int ticksBeforeClose = 0;
        bool closed = false;
        bool rescued = false;
    } seen;
    QPointer<HILFE1> window;

    // Once the other timer has ticked a few times during the modal run, look at
    // the window and close it; no timing is measured.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // Only the third tick acts, so the event loop has run two rounds with the modal window
        // before the window is examined.
        if (ticks != 3)
            return;
        window = HILFE1::instance();
        seen.open = window && window->isVisible();
        if (window) {
            seen.applicationModal = window->windowModality() == Qt::ApplicationModal;
            seen.activeModal = QApplication::activeModalWidget() == window;
            seen.noOwner = window->parentWidget() == nullptr;
        }
        seen.ticksBeforeClose = ticks;
        // close() reports whether the window accepted being closed.
        seen.closed = window && window->close();
    });
    // A zero-delay single shot starts the ticker only once an event loop runs, which here is the
    // modal run inside MENUE_HILFE_Click.
    QTimer::singleShot(0, &ticker, qOverload<>(&QTimer::start));
    // Never hang the run if the window fails to close.
    QTimer::singleShot(30000, [&] {
        if (HILFE1 *stuck = HILFE1::instance()) {
            seen.rescued = true;
            stuck->close();
        }
    });

    HelpWindow::MENUE_HILFE_Click();
    // seen.closed was set during the modal run, so reading true right after the return shows that
    // the call did not return before the close.
    const bool closedBeforeReturn = seen.closed;
    ticker.stop();

    QVERIFY(!seen.rescued);
    QVERIFY(seen.open);
    QVERIFY(seen.applicationModal);
    QVERIFY(seen.activeModal);
    QVERIFY(seen.noOwner);
    QCOMPARE(seen.ticksBeforeClose, 3);
    QVERIFY(closedBeforeReturn);
    // Returned only after the window was destroyed.
    QVERIFY(window.isNull());
    QVERIFY(!HILFE1::instance());
    // With the window gone, no modal widget remains, and the main window is still shown.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(mainWindow.isVisible());
}

void TestHilfe1::menuWhileModelessIsOpenReturnsAtOnce()
{
    HelpWindow::CommandHILFE1_Click();
    QPointer<HILFE1> open = HILFE1::instance();
    QVERIFY(open);

    // If the menu call ran modally here, this timer would close every help window after 30 seconds
    // and the run would go on; rescued stays false when the call returns at once.
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        rescued = true;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<HILFE1 *>(widget))
                widget->close();
        }
    });
    rescue.start(30000);

    // With a modeless window already open, the call must return without a modal run and leave that
    // window as it was.
    HelpWindow::MENUE_HILFE_Click();
    rescue.stop();

    QVERIFY(!rescued);
    QVERIFY(open);
    QCOMPARE(HILFE1::instance(), open.data());
    QVERIFY(open->isVisible());
    QCOMPARE(open->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(visibleHelpWindows(), 1);
}

namespace {

QAccessibleInterface *openHelpTable()
{
    HelpWindow::CommandHILFE1_Click();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(HILFE1::instance());
    // Gives the window's single accessible child, the table, or null when the window has none or
    // more than one, so callers need check only one pointer.
    return window && window->childCount() == 1 ? window->child(0) : nullptr;
}

} // namespace

void TestHilfe1::readsAsAWindowHoldingTheTable()
{
    HelpWindow::CommandHILFE1_Click();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(HILFE1::instance());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    // The accessible name is the title, Form1, while the object name is HILFE1.
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Form1"));
    QCOMPARE(HILFE1::instance()->objectName(), QStringLiteral("HILFE1"));

    QCOMPARE(window->childCount(), 1);
    QAccessibleInterface *table = window->child(0);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->parent(), window);
    QCOMPARE(window->indexOfChild(table), 0);
    QAccessibleTableInterface *cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 22);
    QCOMPARE(cells->columnCount(), 8);
    // 22 rows of 8 give 176 children, one for each cell, the header row included.
    QCOMPARE(table->childCount(), 22 * 8);

    QAccessibleInterface *header = cells->cellAt(0, 4);
    QCOMPARE(header->role(), QAccessible::ColumnHeader);
    QAccessibleInterface *body = cells->cellAt(5, 4);
    QCOMPARE(body->role(), QAccessible::Cell);
    QCOMPARE(body->parent(), table);
    // Children are numbered row by row: cell 5,4 is child 5 × 8 + 4 = 44, and child(44) returns
    // the same interface.
    QCOMPARE(table->indexOfChild(body), 5 * 8 + 4);
    QCOMPARE(table->child(5 * 8 + 4), body);
    QCOMPARE(body->tableCellInterface()->rowIndex(), 5);
    QCOMPARE(body->tableCellInterface()->columnIndex(), 4);
    // The column header of body cell 5,4 is the header row's cell 0,4, the very interface cellAt
    // gave.
    QCOMPARE(body->tableCellInterface()->columnHeaderCells(), QList{header});
    QCOMPARE(cells->columnDescription(4), QStringLiteral("Byte4"));

    // A cell lies where the picture shows it.
    const QRect cell = body->rect();
    // Window, table and cell share screen coordinates, so the cell's centre leads from the window
    // to the table and from the table to the cell.
    QVERIFY(table->rect().contains(cell));
    QCOMPARE(table->childAt(cell.center().x(), cell.center().y()), body);
    QCOMPARE(window->childAt(cell.center().x(), cell.center().y()), table);
}

void TestHilfe1::tableRowsReadAsListed_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");

    // Expected names are listed row by row; texts of two lines are read with a space, as in "Query
    // Pan Position Response".
    QTest::newRow("header") << 0 << QStringList{"Function", "Byte1", "Byte2", "Byte3",
                                                "Byte4",    "Byte5", "Byte6", "Byte7"};
    QTest::newRow("Up") << 1 << QStringList{"Up",   "0xFF",      "Address",    "0x00",
                                            "0x08", "Pan Speed", "Tilt Speed", "SUM"};
    QTest::newRow("Focus Near") << 12 << QStringList{"Focus Near", "0xFF", "Address", "0x01",
                                                     "0x00",       "0x00", "0x00",    "SUM"};
    QTest::newRow("Clear Preset") << 14 << QStringList{"Clear Preset", "0xFF", "Address",   "0x00",
                                                       "0x05",         "0x00", "Preset ID", "SUM"};
    QTest::newRow("pan response") << 17
                                  << QStringList{"Query Pan Position Response",
                                                 "0xFF",
                                                 "Address",
                                                 "0x00",
                                                 "0x59",
                                                 "Value High Byte",
                                                 "Value Low Byte",
                                                 "SUM"};
    QTest::newRow("zoom response") << 21
                                   << QStringList{"Query Zoom Position Response",
                                                  "0xFF",
                                                  "Address",
                                                  "0x00",
                                                  "0x5D",
                                                  "Value High Byte",
                                                  "Value Low Byte",
                                                  "SUM"};
}

void TestHilfe1::tableRowsReadAsListed()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    QAccessibleInterface *table = openHelpTable();
    QVERIFY(table);
    QStringList read;
    // Each name comes from cellAt across columnCount columns, so a wrong column count fails the
    // comparison as well.
    for (int column = 0; column < table->tableInterface()->columnCount(); ++column)
        read << table->tableInterface()->cellAt(row, column)->text(QAccessible::Name);
    QCOMPARE(read, cells);
}

namespace {

// The help window opened by its button and at the keyboard.
HILFE1 *openAtTheKeyboard()
{
    HelpWindow::CommandHILFE1_Click();
    HILFE1 *window = HILFE1::instance();
    // Gives null when the window does not become active, so keyboard tests stop at their QVERIFY
    // instead of sending keys elsewhere; one more round of events is handled before any key is
    // sent.
    if (!window || !QTest::qWaitForWindowActive(window))
        return nullptr;
    QCoreApplication::processEvents();
    return window;
}

// The cell a screen reader finds focused, as "row,column"; empty if none.
QString focusedCell(HILFE1 *window)
{
    QAccessibleInterface *focused = QAccessible::queryAccessibleInterface(window)->focusChild();
    // Only a table cell that reports the focused state counts; any other focus child gives the
    // empty string, which equals no expected "row,column".
    if (!focused || !focused->tableCellInterface() || !focused->state().focused)
        return {};
    return QStringLiteral("%1,%2")
        .arg(focused->tableCellInterface()->rowIndex())
        .arg(focused->tableCellInterface()->columnIndex());
}

} // namespace

void TestHilfe1::keyboardStartsInTheTable()
{
    HILFE1 *window = openAtTheKeyboard();
    QVERIFY(window);
    // Keyboard focus rests on the window widget itself; the focused cell exists only as an
    // accessible interface.
    QCOMPARE(QApplication::focusWidget(), window);
    // On the first function.
    QCOMPARE(focusedCell(window), QStringLiteral("1,0"));
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(window)->focusChild();
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Up"));
    // In a body row, column 0 reads as a row header, the cell everyCellIsReachedWithItsHeaders
    // finds as each row's header.
    QCOMPARE(cell->role(), QAccessible::RowHeader);
    QVERIFY(cell->state().focusable);
    QVERIFY(cell->state().readOnly);
}

void TestHilfe1::arrowKeysMoveByCell_data()
{
    QTest::addColumn<QList<int>>("keys"); // key, or key | Qt::ControlModifier
    QTest::addColumn<QString>("cell");
    // A modifier shares the int with the key, so Key_End | control travels as one list entry and
    // is split again in arrowKeysMoveByCell.
    const int control = int(Qt::ControlModifier);
    QTest::newRow("Right") << QList<int>{Qt::Key_Right} << "1,1";
    QTest::newRow("Right, Down") << QList<int>{Qt::Key_Right, Qt::Key_Down} << "2,1";
    QTest::newRow("Down twice, Up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << "2,0";
    // Starting on 1,0, one Up reaches the header row, and a second Up stays there.
    QTest::newRow("Up to the header") << QList<int>{Qt::Key_Up} << "0,0";
    QTest::newRow("Up stays in the header") << QList<int>{Qt::Key_Up, Qt::Key_Up} << "0,0";
    QTest::newRow("Left stays in the first column") << QList<int>{Qt::Key_Left} << "1,0";
    QTest::newRow("End") << QList<int>{Qt::Key_End} << "1,7";
    QTest::newRow("End, Right stays") << QList<int>{Qt::Key_End, Qt::Key_Right} << "1,7";
    QTest::newRow("End, Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << "1,0";
    // Ctrl+End goes to the last row and column, 21,7; Ctrl+Home goes back to 0,0.
    QTest::newRow("Ctrl+End") << QList<int>{Qt::Key_End | control} << "21,7";
    QTest::newRow("Ctrl+End, Down stays")
        << QList<int>{Qt::Key_End | control, Qt::Key_Down} << "21,7";
    QTest::newRow("Ctrl+End, Ctrl+Home")
        << QList<int>{Qt::Key_End | control, Qt::Key_Home | control} << "0,0";
    // Page Down and Page Up go to the last and the first row and keep the column.
    QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown} << "21,0";
    QTest::newRow("Right, Page Up") << QList<int>{Qt::Key_Right, Qt::Key_PageUp} << "0,1";
}

void TestHilfe1::arrowKeysMoveByCell()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, cell);
    HILFE1 *window = openAtTheKeyboard();
    QVERIFY(window);
    // KeyboardModifierMask splits each entry into its key and its modifiers, so End | Ctrl is sent
    // as keyClick(Key_End, ControlModifier).
    for (int key : keys)
        QTest::keyClick(window, Qt::Key(key & ~int(Qt::KeyboardModifierMask)),
                        Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask)));
    QCOMPARE(focusedCell(window), cell);
    // No key in these rows closes the window.
    QVERIFY(window->isVisible());
}

void TestHilfe1::everyCellIsReachedWithItsHeaders()
{
    using namespace HelpTable;
    HILFE1 *window = openAtTheKeyboard();
    QVERIFY(window);
    // Ctrl+Home puts focus on 0,0; each row then starts with Home and walks right, so the keys
    // alone visit every cell in order.
    QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
    QSet<QString> reached;
    for (int row = 0; row < kRowCount; ++row) {
        QTest::keyClick(window, Qt::Key_Home);
        for (int column = 0; column < kColumnCount; ++column) {
            if (column > 0)
                QTest::keyClick(window, Qt::Key_Right);
            const QString at = focusedCell(window);
            QCOMPARE(at, QStringLiteral("%1,%2").arg(row).arg(column));
            reached << at;
            // Read with its column's header and its row's function.
            QAccessibleTableCellInterface *cell =
                QAccessible::queryAccessibleInterface(window)->focusChild()->tableCellInterface();
            const QList<QAccessibleInterface *> columnHeader = cell->columnHeaderCells();
            QCOMPARE(columnHeader.size(), 1);
            QCOMPARE(columnHeader[0]->text(QAccessible::Name),
                     QString::fromUtf8(kCells[0][column]));
            const QList<QAccessibleInterface *> rowHeader = cell->rowHeaderCells();
            // Header cells have no row header; every other cell's row header is the function in
            // column 0, its line break read as a space.
            QCOMPARE(rowHeader.size(), row == 0 ? 0 : 1);
            if (row > 0)
                QCOMPARE(rowHeader[0]->text(QAccessible::Name),
                         QString::fromUtf8(kCells[row][0]).replace('\n', ' '));
        }
        // Down after the last column moves to the next row, where Home returns to column 0.
        QTest::keyClick(window, Qt::Key_Down);
    }
    // The set reaches kRowCount × kColumnCount positions only if every cell was visited.
    QCOMPARE(reached.size(), kRowCount * kColumnCount);
}

void TestHilfe1::escapeCloses_data()
{
    QTest::addColumn<bool>("fromTheMenu");
    QTest::newRow("opened by the button") << false;
    QTest::newRow("opened by the menu, modal") << true;
}

void TestHilfe1::escapeCloses()
{
    QFETCH(bool, fromTheMenu);
    // Opened by the button, the window is modeless, so Escape is sent directly: the instance must
    // be gone at once, and the object after the deferred deletions.
    if (!fromTheMenu) {
        QPointer<HILFE1> window = openAtTheKeyboard();
        QVERIFY(window);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!HILFE1::instance());
        flushDeletions();
        QVERIFY(window.isNull());
        return;
    }
    // The menu call does not return while its modal window is open, so the Escape must come from
    // this object, made beforehand; its pressed and rescued flags are read after the return.
    EscapeInHelpWindow escape;
    HelpWindow::MENUE_HILFE_Click();
    QVERIFY(escape.pressed);
    QVERIFY(!escape.rescued);
    QVERIFY(!HILFE1::instance());
}

ZELO_WINDOW_TEST_MAIN(TestHilfe1)
#include "tst_hilfe1.moc"
