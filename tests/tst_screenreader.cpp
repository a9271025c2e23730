// SPDX-License-Identifier: MIT
// What a screen reader finds in the main window, read through QAccessible as
// the platform's bridge reads it: single-line text boxes whole, the result
// of each action as a notification that appears, the keys that open the
// menu bar and press buttons, the spoken name of the "?" menu.
#include "windowfixture.h"
#include "windowtest.h"

#include "helpescape.h"
#include "logbox.h"
#include "portlookup.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>

using namespace zelo;

namespace {

// Every notification that appeared, by the name it had when it appeared.
QStringList &notificationsShown()
{
    // A function-local static, so every test in this binary appends to the same list; init clears
    // it before each test function and each data row, so one test's notices never count in the
    // next.
    static QStringList shown;
    return shown;
}

// A widget that is shown is announced to a screen reader as an object that
// appears, and a notification that appears is read out. (Without a
// platform bridge, as offscreen, Qt passes those events to nobody; the
// show is what makes them.)
class NotificationListener : public QObject
{
public:
    // Parenting the listener to the notice ties its lifetime to that widget, so each fixture's
    // listener is deleted along with its window's notice.
    explicit NotificationListener(QWidget *notice) : QObject(notice)
    {
        notice->installEventFilter(this);
    }

protected:
    // The role and the invisible state are read at Show time, so only a show that actually
    // presents a Notification object is recorded, under the name it carries at that moment.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(watched);
            if (spoken && spoken->role() == QAccessible::Notification && !spoken->state().invisible)
                notificationsShown() << spoken->text(QAccessible::Name);
        }
        // Returning false lets the Show event go on to the notice itself; the filter only
        // observes.
        return false;
    }
};

// The main window as start-up leaves it, with its notifications listened to.
struct ListenedWindow : WindowFixture {
    // The listener is created with new and owned by the notice, so the fixture needs no member for
    // it and nothing to delete.
    ListenedWindow() { new NotificationListener(&window.spokenNotice()); }
};

// The line as a screen reader builds it from the runs of text attributes:
// run after run from the first offset, each run's characters in turn.
QString lineFromAttributeRuns(QAccessibleTextInterface *text)
{
    // Each pass asks for the run that contains offset and appends its text from offset to the
    // run's end. For "14F" with a single run 0..3, the first pass appends text(0, 3) and the loop
    // ends.
    QString line;
    int offset = 0;
    const int count = text->characterCount();
    while (offset < count) {
        int start = -1;
        int end = -1;
        text->attributes(offset, &start, &end);
        // A run that does not reach past offset would leave offset unchanged and loop forever;
        // instead a marker naming the offset is appended, so the comparison fails and shows where
        // the runs stopped.
        if (end <= offset)
            return line + QStringLiteral("<no run at %1>").arg(offset);
        // std::max guards against a run that starts before offset, so no characters are appended
        // twice.
        line += text->text(std::max(start, offset), end);
        offset = end;
    }
    return line;
}

// The last line of the log, as it is heard: without its closing separator.
QString lastLogLine(const HAUPT &window)
{
    // SkipEmptyParts drops the empty piece after the final "\r\n". For example, a log
    // "A,\r\nB,\r\n" gives ["A,", "B,"], and chopped(1) turns the last entry into "B".
    QStringList lines = window.ui.Text1->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().chopped(1);
}

// Row selectors for the data-driven tests; the three enums need Q_DECLARE_METATYPE below before
// QTest::addColumn and QFETCH can carry them.
enum class Box { ByteField, InputBox };
enum class Action {
    PadUp,
    PadUpAgain,
    Stepper,
    Transmit,
    ReturnOnTransmit,
    Opens,
    Closes,
    OpeningFails,
    LineFails,
    ButtonWithoutCommand
};

// What precedes the lone Alt press that must open the menu bar.
enum class BeforeAlt { Nothing, AltAndEscape, AltTwice, TransmitRefused, AltF4, F10AndEscape };

} // namespace

// These declarations make the enums usable as QVariant payloads, which the QTest data columns
// require.
Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(BeforeAlt)

class TestScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Single-line text boxes
    void textBoxReadsWhole_data();
    void textBoxReadsWhole();
    void everyByteFieldReadsWhole();

    // What an action did
    void actionIsHeard_data();
    void actionIsHeard();
    void noticeShowsNothing();
    void noticeSaysOnePassAtOnceAndRepeats();
    void noticeWaitsForAnOpenBox();

    // Keys and the menu bar
    void f10OpensTheMenuBar();
    void loneAltOpensTheMenuBar_data();
    void loneAltOpensTheMenuBar();
    void altWithAnotherKeyOpensNothing();
    void returnAndEnterPressTheFocusedButton_data();
    void returnAndEnterPressTheFocusedButton();
    void helpMenuHasASpokenName();
    void focusComesBackFromTheHelpMenu();
};

void TestScreenReader::initTestCase()
{
    // Runs once before any test function.
    TestScreen::checkDensity();
}

void TestScreenReader::init()
{
    // Clears the shared notice list before every test function and every data row.
    notificationsShown().clear();
}

void TestScreenReader::textBoxReadsWhole_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<QString>("text");
    // The byte field D2 holds four digits; the input box asks for a port
    // number or the line settings.
    for (const char *text : {"", "1", "1D", "14F", "7FFF"})
        QTest::addRow("byte field \"%s\"", text) << Box::ByteField << QString(text);
    // The empty string is included for both boxes so the tests also cover a box with no
    // characters, where the only caret offset is 0.
    for (const char *text : {"", "3", "16", "2400,n,8,1"})
        QTest::addRow("input box \"%s\"", text) << Box::InputBox << QString(text);
}

void TestScreenReader::textBoxReadsWhole()
{
    QFETCH(Box, box);
    QFETCH(QString, text);
    // A fresh fixture per row, so text set in one row cannot leak into the next.
    WindowFixture f;
    QInputDialog input;
    QLineEdit *edit = nullptr;
    if (box == Box::ByteField) {
        edit = f.window.ui.Text_B0[Data2Field];
        edit->setText(text);
    } else {
        // Only the dialog's own QLineEdit is under test; the label merely makes the dialog look as
        // it does in use.
        input.setLabelText(QStringLiteral("Wert von 1 bis 16 eingeben"));
        input.setTextValue(text);
        input.show();
        // findChild takes the first QLineEdit under the dialog; QVERIFY below fails the row if
        // none is found.
        edit = input.findChild<QLineEdit *>();
    }
    QVERIFY(edit);
    QCOMPARE(edit->text(), text);

    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::EditableText);
    QVERIFY(spoken->state().editable);
    QCOMPARE(spoken->text(QAccessible::Value), text);
    QAccessibleTextInterface *reading = spoken->textInterface();
    QVERIFY(reading);
    QVERIFY(spoken->editableTextInterface());
    // With text "14F", count is 3, and characterCount and text(0, 3) must both give the whole
    // string.
    const int count = int(text.size());
    QCOMPARE(reading->characterCount(), count);
    QCOMPARE(reading->text(0, count), text);

    // One run of attributes, and one line, whatever the offset: the caret
    // may stand just after the last character.
    for (int offset = 0; offset <= count; ++offset) {
        int start = -1;
        int end = -1;
        // An empty attribute string means the whole box is one plain run, reported as 0..count at
        // every offset, including the caret position count itself.
        QCOMPARE(reading->attributes(offset, &start, &end), QString());
        QCOMPARE(start, 0);
        QCOMPARE(end, count);
        for (auto boundary :
             {QAccessible::LineBoundary, QAccessible::ParagraphBoundary, QAccessible::NoBoundary}) {
            start = end = -1;
            // Line, paragraph and no-boundary queries must each return the full text, so a screen
            // reader reading "the current line" gets the whole box.
            QCOMPARE(reading->textAtOffset(offset, boundary, &start, &end), text);
            QCOMPARE(start, 0);
            QCOMPARE(end, count);
        }
    }
    QCOMPARE(lineFromAttributeRuns(reading), text);
    // Character queries run only to count - 1, since there is no character at the caret's end
    // position; for "1D" at offset 1 the expected result is "D" with range 1..2.
    for (int offset = 0; offset < count; ++offset) {
        int start = -1;
        int end = -1;
        QCOMPARE(reading->textAtOffset(offset, QAccessible::CharBoundary, &start, &end),
                 text.mid(offset, 1));
        QCOMPARE(start, offset);
        QCOMPARE(end, offset + 1);
    }

    // As the box selects its text when tabbed to.
    edit->selectAll();
    // An empty box has nothing to select, so selectAll gives zero selections instead of an empty
    // one.
    QCOMPARE(reading->selectionCount(), count ? 1 : 0);
    if (count) {
        int start = -1;
        int end = -1;
        reading->selection(0, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, count);
    }
}

void TestScreenReader::everyByteFieldReadsWhole()
{
    WindowFixture f;
    // Every field index from 0 up to kFrameLength - 1 is checked, not only D2.
    for (int field = 0; field < kFrameLength; ++field) {
        QLineEdit *edit = f.window.ui.Text_B0[field];
        // left() trims "7FFF" to the field's limit: if fieldLimit gives 2 for a field, that field
        // is set to "7F".
        const QString text = QStringLiteral("7FFF").left(fieldLimit(field));
        edit->setText(text);
        QAccessibleTextInterface *reading =
            QAccessible::queryAccessibleInterface(edit)->textInterface();
        QVERIFY(reading);
        QCOMPARE(lineFromAttributeRuns(reading), text);
        // The accessible name is compared with fieldCaption, so each field is announced by its
        // caption.
        QCOMPARE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name),
                 fieldCaption(field));
    }
}

void TestScreenReader::actionIsHeard_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("Space on UP") << Action::PadUp;
    QTest::newRow("Space on UP again") << Action::PadUpAgain;
    QTest::newRow("Space on a + stepper") << Action::Stepper;
    QTest::newRow("Space on TX") << Action::Transmit;
    QTest::newRow("Return on TX") << Action::ReturnOnTransmit;
    QTest::newRow("open") << Action::Opens;
    QTest::newRow("close") << Action::Closes;
    QTest::newRow("open fails") << Action::OpeningFails;
    QTest::newRow("the line fails") << Action::LineFails;
    QTest::newRow("a pad button without a command") << Action::ButtonWithoutCommand;
}

void TestScreenReader::actionIsHeard()
{
    QFETCH(Action, action);
    ListenedWindow f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Opening the port is skipped only for the two rows that test the open action itself; the
    // other rows need an open line.
    if (action != Action::Opens && action != Action::OpeningFails)
        QVERIFY(f.openPort(kFastLine));
    QCoreApplication::processEvents();
    // Notices raised by showing the window or opening the port are dropped, so only the action
    // under test is counted.
    notificationsShown().clear();
    // Captured before the action, so the end of the test can show the announcement left the focus
    // where it was.
    QWidget *focused = QApplication::focusWidget();

    QString expected;
    switch (action) {
    case Action::PadUp:
        QTest::keyClick(w.ui.Command1_ZELO[3], Qt::Key_Space);
        // The expected notice is the pad's label, ". ", then the log line the press just wrote,
        // which matches how noticeSaysOnePassAtOnceAndRepeats shows two announcements merging into
        // one.
        expected = QStringLiteral("Direction pad 3. ") + lastLogLine(w);
        break;
    case Action::PadUpAgain:
        QTest::keyClick(w.ui.Command1_ZELO[3], Qt::Key_Space);
        // The first press is awaited and discarded, so the second press is measured alone.
        QTRY_COMPARE(notificationsShown().size(), 1);
        notificationsShown().clear();
        QTest::keyClick(w.ui.Command1_ZELO[3], Qt::Key_Space);
        // The caption stayed "3": only the frame.
        expected = lastLogLine(w);
        break;
    case Action::Stepper:
        // The + stepper on the address field steps it to "1", and the notice starts with that
        // field's new value.
        QTest::keyClick(w.ui.Command_PLUS[AddressField], Qt::Key_Space);
        QCOMPARE(w.ui.Text_B0[AddressField]->text(), QStringLiteral("1"));
        expected = QStringLiteral("Adr 1. ") + lastLogLine(w);
        break;
    case Action::Transmit:
        QTest::keyClick(w.ui.Command_ZELO_TX, Qt::Key_Space);
        expected = lastLogLine(w);
        break;
    case Action::ReturnOnTransmit:
        QTest::keyClick(w.ui.Command_ZELO_TX, Qt::Key_Return);
        expected = lastLogLine(w);
        break;
    case Action::Opens:
        // Binds the test line as COM 1 before triggering open, so the open has a port to succeed
        // on.
        QVERIFY(f.line.bindAs(1));
        w.ui.MENUE_OPEN->trigger();
        QVERIFY(w.ui.MSComm1->PortOpen());
        expected = QStringLiteral("COM 1 open");
        break;
    case Action::Closes:
        // The menu follows the port on the clock's next tick.
        w.statusClock().Timer1_Timer();
        w.ui.MENUE_CLOSE->trigger();
        QVERIFY(!w.ui.MSComm1->PortOpen());
        expected = QStringLiteral("COM 1 closed");
        break;
    case Action::OpeningFails:
        QVERIFY(w.ui.MSComm1->setCommPort(3).ok());
        // Confirms that no link exists for COM 3, so the open must fail rather than depend on the
        // machine's ports.
        QVERIFY(!QFileInfo::exists(portLinkPath(3)));
        w.ui.MENUE_OPEN->trigger();
        QVERIFY(!w.ui.MSComm1->PortOpen());
        expected = QStringLiteral("COM 3 kann nicht geöffnet werde");
        // The failure text is the window title and also the expected notice; comparing the title
        // first separates a wrong message from a missing announcement.
        QCOMPARE(w.windowTitle(), expected);
        break;
    case Action::LineFails: {
        // After the line is hung up, the next send's write fails; the port is expected to be
        // closed as a result.
        f.line.hangUp();
        QTest::keyClick(w.ui.Command_ZELO_TX, Qt::Key_Space);
        // strerror gives the system's wording for EIO in the local encoding, so the expected text
        // follows the test machine's locale.
        const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
        QVERIFY(!w.ui.MSComm1->PortOpen());
        // The log line cut short, then the caption's notice.
        expected =
            QStringLiteral("FF,write failed: %1, frame cut short. %2").arg(reason, w.windowTitle());
        break;
    }
    case Action::ButtonWithoutCommand:
        // Pad 11 is used as a button without a command: only its label is announced and no log
        // line is added.
        QTest::keyClick(w.ui.Command1_ZELO[11], Qt::Key_Space);
        expected = QStringLiteral("Direction pad 11");
        break;
    }
    // QTRY_COMPARE polls because the notice appears later, not during the key press; the list must
    // end up with exactly one entry.
    QTRY_COMPARE(notificationsShown(), QStringList{expected});
    // Heard where the operator is: nothing moved the focus.
    QCOMPARE(QApplication::focusWidget(), focused);
    // The notice must never be able to take focus, or an announcement could steal it from the
    // operator.
    QCOMPARE(w.spokenNotice().focusPolicy(), Qt::NoFocus);
}

void TestScreenReader::noticeShowsNothing()
{
    ListenedWindow f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // The window is grabbed after processEvents has settled, so the comparison after the
    // announcement only changes if the notice paints something.
    const QImage before = w.grab().toImage();
    w.spokenNotice().announce(QStringLiteral("COM 1 open"));
    QTRY_COMPARE(notificationsShown(), QStringList{"COM 1 open"});
    QVERIFY(w.spokenNotice().isVisible());
    QCOMPARE(w.grab().toImage(), before);
    // Mouse clicks go through the invisible notice to whatever lies beneath it.
    QVERIFY(w.spokenNotice().testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestScreenReader::noticeSaysOnePassAtOnceAndRepeats()
{
    ListenedWindow f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.spokenNotice().announce(QStringLiteral("Direction pad 3"));
    w.spokenNotice().announce(QStringLiteral("FF,0,0,8,14,14,1C"));
    // Nothing appears at once: both announcements are collected before the notice is shown.
    QVERIFY(notificationsShown().isEmpty());
    // The two texts are joined with ". " into a single notification.
    QTRY_COMPARE(notificationsShown(), QStringList{"Direction pad 3. FF,0,0,8,14,14,1C"});
    w.spokenNotice().announce(QStringLiteral("Direction pad 3"));
    // Announcing the same text again still produces a second notification, so a repeated action is
    // heard again.
    QTRY_COMPARE(notificationsShown().size(), 2);
    QCOMPARE(notificationsShown().last(), QStringLiteral("Direction pad 3"));
}

void TestScreenReader::noticeWaitsForAnOpenBox()
{
    ListenedWindow f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ZELO"), QStringLiteral("Port not open"),
                    QMessageBox::Ok, &w);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    // Waits until the box really is the active modal widget before announcing.
    QTRY_COMPARE(QApplication::activeModalWidget(), &box);
    w.spokenNotice().announce(QStringLiteral("immer zuerst Port öffnen"));
    // 600 ms is long enough for the merged notice in noticeSaysOnePassAtOnceAndRepeats to have
    // appeared, so an empty list here shows the notice is held back by the box.
    QTest::qWait(600);
    QVERIFY(notificationsShown().isEmpty());
    box.close();
    // Once the box closes, the held notice is shown.
    QTRY_COMPARE(notificationsShown(), QStringList{"immer zuerst Port öffnen"});
}

void TestScreenReader::f10OpensTheMenuBar()
{
    WindowFixture f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ui.Command1_ZELO[4]->setFocus();
    // The key is sent to whichever widget actually has focus, as a keyboard would send it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    QTRY_COMPARE(w.menuBar()->activeAction(), w.ui.MENUE_DATEI);
    QVERIFY(w.menuBar()->hasFocus());
    // The arrow keys walk the menu bar: "open" is next.
    QTest::keyClick(w.menuBar(), Qt::Key_Right);
    QCOMPARE(w.menuBar()->activeAction(), w.ui.MENUE_OPEN);
    QTest::keyClick(w.menuBar(), Qt::Key_Escape);
    QTRY_VERIFY(!w.menuBar()->activeAction());
    // Escape hands the focus back to the pad button that had it before F10.
    QCOMPARE(QApplication::focusWidget(), w.ui.Command1_ZELO[4]);
}

void TestScreenReader::loneAltOpensTheMenuBar_data()
{
    QTest::addColumn<BeforeAlt>("before");
    QTest::newRow("first press") << BeforeAlt::Nothing;
    QTest::newRow("after Alt and Escape") << BeforeAlt::AltAndEscape;
    QTest::newRow("after Alt twice") << BeforeAlt::AltTwice;
    QTest::newRow("after TX refused") << BeforeAlt::TransmitRefused;
    QTest::newRow("after Alt+F4 elsewhere") << BeforeAlt::AltF4;
    QTest::newRow("after F10 and Escape") << BeforeAlt::F10AndEscape;
}

void TestScreenReader::loneAltOpensTheMenuBar()
{
    QFETCH(BeforeAlt, before);
    WindowFixture f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget *start = w.ui.Command_ZELO_TX;
    start->setFocus();
    // A lone Alt press and release, sent to the current focus widget, with no other key in
    // between.
    auto alt = [] {
        QWidget *at = QApplication::focusWidget();
        QTest::keyPress(at, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(at, Qt::Key_Alt, Qt::AltModifier);
    };
    // Closes the menu bar and checks that focus comes back to TX, so the next Alt starts from the
    // same place.
    auto escape = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), start);
    };

    switch (before) {
    case BeforeAlt::Nothing:
        break;
    case BeforeAlt::AltAndEscape:
        alt();
        // QTRY_ waits for the menu bar to react to the release.
        QTRY_VERIFY(w.menuBar()->activeAction());
        escape();
        break;
    case BeforeAlt::AltTwice:
        // The second press closes what the first opened.
        alt();
        QTRY_VERIFY(w.menuBar()->activeAction());
        alt();
        QTRY_VERIFY(!w.menuBar()->activeAction());
        QTRY_COMPARE(QApplication::focusWidget(), start);
        break;
    case BeforeAlt::TransmitRefused:
        // With the port closed, Space on TX raises exactly one message box; the later Alt must
        // still work after that box.
        QTest::keyClick(start, Qt::Key_Space);
        QCOMPARE(f.boxes.messages.size(), std::size_t(1));
        break;
    case BeforeAlt::AltF4:
        // The window manager takes F4 with Alt held: the window sees only Alt.
        QTest::keyPress(start, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyPress(start, Qt::Key_F4, Qt::AltModifier);
        QTest::keyRelease(start, Qt::Key_F4, Qt::AltModifier);
        QTest::keyRelease(start, Qt::Key_Alt, Qt::AltModifier);
        // Alt with F4 must not leave the menu bar active.
        QVERIFY(!w.menuBar()->activeAction());
        break;
    case BeforeAlt::F10AndEscape:
        QTest::keyClick(start, Qt::Key_F10);
        QTRY_VERIFY(w.menuBar()->activeAction());
        escape();
        break;
    }
    // Each row must end with the bar closed, so the final Alt press has to open it rather than
    // close it.
    QVERIFY(!w.menuBar()->activeAction());
    alt();
    // A lone Alt press activates the first item, Datei, and moves the focus to the bar.
    QTRY_COMPARE(w.menuBar()->activeAction(), w.ui.MENUE_DATEI);
    QVERIFY(w.menuBar()->hasFocus());
}

void TestScreenReader::altWithAnotherKeyOpensNothing()
{
    WindowFixture f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget *at = w.ui.Command_ZELO_TX;
    at->setFocus();
    QTest::keyPress(at, Qt::Key_Alt, Qt::AltModifier);
    // X is pressed while Alt is held, which makes Alt part of a combination.
    QTest::keyClick(at, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(at, Qt::Key_Alt, Qt::AltModifier);
    // Lets any deferred menu-bar handling run before the checks.
    QCoreApplication::processEvents();
    QVERIFY(!w.menuBar()->activeAction());
    QCOMPARE(QApplication::focusWidget(), at);
}

void TestScreenReader::returnAndEnterPressTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Object names of pad, stepper and TX buttons, so each kind of button is covered.
    for (const char *button : {"Command1_ZELO_4", "Command1_ZELO_5", "Command_PLUS_1",
                               "Command_MINUS_1", "Command_ZELO_TX"}) {
        QTest::addRow("Return on %s", button) << button << int(Qt::Key_Return) << 0;
        // The keypad Enter key carries KeypadModifier, as a real keypad sends it.
        QTest::addRow("Enter on %s", button)
            << button << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
}

void TestScreenReader::returnAndEnterPressTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowFixture f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *pressed = w.findChild<QAbstractButton *>(button);
    QVERIFY(pressed);
    pressed->setFocus();
    QSignalSpy clicks(pressed, &QAbstractButton::clicked);
    QTest::keyClick(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks.size(), 1);
    // What a click does: with the port closed, the send is refused.
    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QCOMPARE(f.boxes.messages.back().text, QStringLiteral("Port not open"));

    // Held down, it presses once, as Space does.
    QTest::keyPress(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The final argument marks the event as auto-repeat, as sent while a key is held down; the
    // count below must rise by one only, from the press and release.
    QKeyEvent repeated(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
    QApplication::sendEvent(pressed, &repeated);
    QTest::keyRelease(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks.size(), 2);
}

void TestScreenReader::helpMenuHasASpokenName()
{
    WindowFixture f;
    HAUPT &w = f.window;
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(w.menuBar());
    QVERIFY(bar);
    QStringList names;
    for (int i = 0; i < bar->childCount(); ++i)
        names << bar->child(i)->text(QAccessible::Name);
    // The help item's accessible name is "? Command table", not just its visible text.
    QCOMPARE(names, (QStringList{"Datei", "open", "close", "Optionen", "? Command table"}));
    QAccessibleInterface *help = QAccessible::queryAccessibleInterface(w.ui.MENUE_HILFE);
    QCOMPARE(help->role(), QAccessible::MenuItem);
    // The help action's accessible parent is the menu bar itself.
    QCOMPARE(help->parent()->object(), w.menuBar());
    QCOMPARE(w.ui.MENUE_HILFE->text(), QStringLiteral("?"));

    // Pressed through the screen reader, it does what clicking it does (here
    // without the help window it would open).
    QObject::disconnect(w.ui.MENUE_HILFE, &QAction::triggered, nullptr, nullptr);
    QSignalSpy triggered(w.ui.MENUE_HILFE, &QAction::triggered);
    // The press action is invoked through the accessibility interface, the path a screen reader
    // uses.
    help->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(triggered.size(), 1);
}

void TestScreenReader::focusComesBackFromTheHelpMenu()
{
    WindowFixture f;
    HAUPT &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget *start = w.ui.Command_ZELO_TX;
    start->setFocus();
    QTest::keyClick(start, Qt::Key_F10);
    QTRY_COMPARE(w.menuBar()->activeAction(), w.ui.MENUE_DATEI);
    // Left from the first item moves to MENUE_HILFE, the last item of the bar.
    QTest::keyClick(w.menuBar(), Qt::Key_Left);
    QCOMPARE(w.menuBar()->activeAction(), w.ui.MENUE_HILFE);

    EscapeInHelpWindow escape;
    // Return on the active help item triggers it; the checks that follow require that Escape was
    // pressed, that no rescue occurred, and that no HILFE1 instance remains.
    QTest::keyClick(w.menuBar(), Qt::Key_Return);
    QVERIFY(escape.pressed);
    QVERIFY(!escape.rescued);
    QVERIFY(!HILFE1::instance());

    // As the window manager does (offscreen nothing does it by itself).
    w.activateWindow();
    QTRY_VERIFY(w.isActiveWindow());
    // The keys reach the control that had them, not the menu bar.
    QTRY_COMPARE(QApplication::focusWidget(), start);
    // The menu bar must not remain active after the help window closes.
    QVERIFY(!w.menuBar()->activeAction());
}

// Expands to the test binary's main for this test class.
ZELO_WINDOW_TEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
