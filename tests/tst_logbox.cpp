// SPDX-License-Identifier: MIT
// The log box while lines go in at its end: the screen shows what a fresh
// paint of the box shows, the scroll range takes the new lines, the caret and
// the view stay where the operator left them, and a screen reader learns of
// each appended text once, at its place.

#include "logbox.h"

#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

using namespace zelo;

class TestLogBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screenShowsWhatAFreshPaintShows_data();
    void screenShowsWhatAFreshPaintShows();
    void scrollRangeTakesTheNewLines_data();
    void scrollRangeTakesTheNewLines();
    void caretAndViewStay_data();
    void caretAndViewStay();
    void screenReaderHearsEachAppendOnce_data();
    void screenReaderHearsEachAppendOnce();
};

namespace {

const QString kLine = QStringLiteral("FF,1,0,8,0,14,1D,\r\n");
const QSize kBoxSize(220, 160);

QString lines(int count)
{
    return kLine.repeated(count);
}

// A shown log box holding `text`, painted once.
class ShownBox
{
public:
    explicit ShownBox(const QString &text)
    {
        box.resize(kBoxSize);
        box.setText(text);
        box.show();
        exposed = QTest::qWaitForWindowExposed(&box);
        QApplication::processEvents();
    }

    LogBox box;
    bool exposed = false;
};

// What the screen shows of the box: the window's backing store.
QImage onScreen(QWidget &box)
{
    return box.screen()->grabWindow(box.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The box painted anew from top to bottom.
QImage paintedAnew(QWidget &box)
{
    return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestLogBox::initTestCase()
{
    // A blinking caret would change the screen between the two pictures.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void TestLogBox::screenShowsWhatAFreshPaintShows_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("viewAtTheEnd");
    QTest::addColumn<QStringList>("appended");

    const QString cut = QStringLiteral("FF,1,write failed: the line hung up, frame cut short\r\n");
    QTest::newRow("into an empty log") << QString() << false << QStringList{kLine, kLine, kLine};
    QTest::newRow("after text the operator typed")
        << QStringLiteral("note: ") << false << QStringList{kLine, kLine};
    QTest::newRow("a cut-short line") << lines(2) << false << QStringList{cut, kLine};
    QTest::newRow("until the view is full") << lines(3) << false << QStringList(12, kLine);
    QTest::newRow("a line wider than the box")
        << lines(2) << false
        << QStringList{QStringLiteral("FF,1,0,8,0,14,").repeated(6) + QStringLiteral("\r\n")};
    QTest::newRow("below the view") << lines(300) << false << QStringList{kLine, kLine};
    QTest::newRow("below the view at the end") << lines(300) << true << QStringList{kLine, kLine};
}

void TestLogBox::screenShowsWhatAFreshPaintShows()
{
    QFETCH(QString, before);
    QFETCH(bool, viewAtTheEnd);
    QFETCH(QStringList, appended);

    ShownBox shown(before);
    QVERIFY(shown.exposed);
    if (viewAtTheEnd) {
        shown.box.verticalScrollBar()->setValue(shown.box.verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    for (const QString &text : appended) {
        shown.box.append(text);
        QApplication::processEvents();
        QCOMPARE(onScreen(shown.box), paintedAnew(shown.box));
    }
    QCOMPARE(shown.box.text(), before + appended.join(QString()));
}

void TestLogBox::scrollRangeTakesTheNewLines_data()
{
    QTest::addColumn<int>("linesBefore");
    QTest::addColumn<int>("linesAppended");

    QTest::newRow("a short log grows past the view") << 2 << 20;
    QTest::newRow("a long log") << 200 << 3;
}

// Scrolling reaches the last line, as far as in a box given the whole text at once.
void TestLogBox::scrollRangeTakesTheNewLines()
{
    QFETCH(int, linesBefore);
    QFETCH(int, linesAppended);

    ShownBox grown(lines(linesBefore));
    QVERIFY(grown.exposed);
    for (int i = 0; i < linesAppended; ++i)
        grown.box.append(kLine);
    ShownBox whole(lines(linesBefore + linesAppended));
    QVERIFY(whole.exposed);

    QVERIFY(whole.box.verticalScrollBar()->maximum() > 0);
    QCOMPARE(grown.box.verticalScrollBar()->maximum(), whole.box.verticalScrollBar()->maximum());
    QCOMPARE(grown.box.verticalScrollBar()->pageStep(), whole.box.verticalScrollBar()->pageStep());
}

void TestLogBox::caretAndViewStay_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("topLine");

    const int end = int(lines(100).size()) - 100; // line ends count once in the box
    QTest::newRow("caret at the start, view at the top") << 0 << 0 << 0;
    QTest::newRow("caret inside, view further down") << 40 << 40 << 30;
    QTest::newRow("a selection up to the end") << 20 << end << 10;
    QTest::newRow("caret at the end, view at the end") << end << end << -1;
}

void TestLogBox::caretAndViewStay()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, topLine);

    ShownBox shown(lines(100));
    QVERIFY(shown.exposed);
    QTextCursor caret = shown.box.textCursor();
    caret.setPosition(anchor);
    caret.setPosition(position, QTextCursor::KeepAnchor);
    shown.box.setTextCursor(caret);
    QScrollBar *bar = shown.box.verticalScrollBar();
    bar->setValue(topLine < 0 ? bar->maximum() : topLine);
    const int view = bar->value();

    shown.box.append(kLine);
    QApplication::processEvents();

    QCOMPARE(shown.box.textCursor().anchor(), anchor);
    QCOMPARE(shown.box.textCursor().position(), position);
    QCOMPARE(bar->value(), view);
}

void TestLogBox::screenReaderHearsEachAppendOnce_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("appended");

    QTest::newRow("first line") << QString() << kLine;
    QTest::newRow("after lines") << lines(5) << kLine;
    QTest::newRow("after typed text") << QStringLiteral("note: ") << kLine;
    QTest::newRow("a cut-short line")
        << lines(1) << QStringLiteral("FF,write failed: the line hung up, frame cut short\r\n");
}

// Qt tells a screen reader of each change of the document as one text event
// at the change's place; the reader then asks the box for the text there.
void TestLogBox::screenReaderHearsEachAppendOnce()
{
    QFETCH(QString, before);
    QFETCH(QString, appended);

    ShownBox shown(before);
    QVERIFY(shown.exposed);
    QSignalSpy changes(shown.box.document(), &QTextDocument::contentsChange);
    shown.box.append(appended);

    // Positions count a line end as one character.
    const QString inBox = QString(appended).replace(QStringLiteral("\r\n"), "\n");
    const int from = int(QString(before).replace(QStringLiteral("\r\n"), "\n").size());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].toInt(), from);
    QCOMPARE(changes[0][1].toInt(), 0);
    QCOMPARE(changes[0][2].toInt(), int(inBox.size()));

    QAccessibleInterface *log = QAccessible::queryAccessibleInterface(&shown.box);
    QVERIFY(log && log->textInterface());
    QString spoken = log->textInterface()->text(from, from + int(inBox.size()));
    QCOMPARE(spoken.replace(QChar::ParagraphSeparator, QLatin1Char('\n')), inBox);
}

QTEST_MAIN(TestLogBox)
#include "tst_logbox.moc"
