// SPDX-License-Identifier: MIT
#include "windowfixture.h"

#include "frame/frameregister.h"
#include "ui/logbox.h"
#include "ui/module1.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace zelo;

class TestHaupt : public QObject
{
    Q_OBJECT

private slots:
    void controlsStandAtTheirPlaces_data();
    void controlsStandAtTheirPlaces();
    void startState();
    void byteFieldsHoldTheirLimit_data();
    void byteFieldsHoldTheirLimit();
    void tabOrder();
    void menuTree();
    void startUpShowsCentredWindowWithClockAndFocusOnDown();
    void closingTheWindowClosesThePort();
};

namespace {

QWidget *controlNamed(HAUPT &w, const QString &name)
{
    static const QRegularExpression indexed(R"((\w+)\((\d+)\))");
    const auto match = indexed.match(name);
    if (match.hasMatch()) {
        const QString array = match.captured(1);
        const int i = match.captured(2).toInt();
        if (array == "Command1_ZELO")
            return w.Command1_ZELO[i];
        if (array == "Text_B0")
            return w.Text_B0[i];
        if (array == "Command_PLUS")
            return w.Command_PLUS[i];
        if (array == "Command_MINUS")
            return w.Command_MINUS[i];
        if (array == "Label2")
            return w.Label2.at(i);
    }
    const std::map<QString, QWidget *> single{
        {"Text1", w.Text1},
        {"Frame_ZELO", w.Frame_ZELO},
        {"Frame4", w.Frame4},
        {"Frame2", w.Frame2},
        {"Frame1", w.Frame1},
        {"HScroll_SPEED_H", w.HScroll_SPEED_H},
        {"HScroll_SPEED_V", w.HScroll_SPEED_V},
        {"Label1", w.Label1},
        {"Command_ZELO_TX", w.Command_ZELO_TX},
        {"CommandHILFE1", w.CommandHILFE1},
    };
    return single.at(name);
}

} // namespace

void TestHaupt::controlsStandAtTheirPlaces_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("pixels"); // twips / 15

    QTest::newRow("log box") << "Text1"
                             << "client" << QRect(16, 36, 205, 493);
    QTest::newRow("direction pad frame") << "Frame_ZELO"
                                         << "client" << QRect(236, 4, 277, 257);
    QTest::newRow("speed frame") << "Frame4"
                                 << "client" << QRect(240, 272, 273, 77);
    QTest::newRow("byte editor frame") << "Frame1"
                                       << "client" << QRect(236, 436, 277, 157);
    QTest::newRow("UP") << "Command1_ZELO(3)"
                        << "Frame_ZELO" << QRect(104, 32, 67, 67);
    QTest::newRow("stop") << "Command1_ZELO(0)"
                          << "Frame_ZELO" << QRect(104, 104, 67, 67);
    QTest::newRow("Call P") << "Command1_ZELO(10)"
                            << "Frame2" << QRect(112, 48, 40, 27);
    QTest::newRow("last blank button") << "Command1_ZELO(14)"
                                       << "Frame2" << QRect(208, 48, 40, 27);
    QTest::newRow("pan speed") << "HScroll_SPEED_H"
                               << "Frame4" << QRect(20, 16, 245, 13);
    QTest::newRow("label over PS") << "Label2(7)"
                                   << "Frame1" << QRect(200, 16, 21, 13);
    QTest::newRow("field 5") << "Text_B0(5)"
                             << "Frame1" << QRect(172, 56, 22, 16);
    QTest::newRow("plus 0") << "Command_PLUS(0)"
                            << "Frame1" << QRect(32, 40, 21, 13);
    QTest::newRow("minus 6") << "Command_MINUS(6)"
                             << "Frame1" << QRect(200, 76, 21, 13);
    QTest::newRow("TX") << "Command_ZELO_TX"
                        << "Frame1" << QRect(24, 116, 209, 28);
    QTest::newRow("help button") << "CommandHILFE1"
                                 << "Frame1" << QRect(248, 20, 17, 17);
}

void TestHaupt::controlsStandAtTheirPlaces()
{
    QFETCH(QString, control);
    QFETCH(QString, container);
    QFETCH(QRect, pixels);
    WindowFixture f;
    QWidget *widget = controlNamed(f.window, control);
    QWidget *expectedParent =
        container == "client" ? f.window.client : controlNamed(f.window, container);
    QCOMPARE(widget->parentWidget(), expectedParent);
    QCOMPARE(widget->geometry(), pixels);
    QVERIFY(widget->isEnabled());
}

void TestHaupt::startState()
{
    WindowFixture f;
    HAUPT &w = f.window;
    QCOMPARE(w.client->size(), QSize(540, 595));
    QCOMPARE(f.fieldTexts(), (QStringList{"FF", "00", "00", "00", "00", "00", "00"}));
    QCOMPARE(w.Text1->text(), QString());
    for (QScrollBar *bar : {w.HScroll_SPEED_H, w.HScroll_SPEED_V}) {
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 20);
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->pageStep(), 1);
    }
    QCOMPARE(w.Frame_ZELO->title(), QString());
    QCOMPARE(w.Frame4->title(), QStringLiteral("Speed"));

    const QStringList captions{"",   "left",  "reight", "UP", "DOWN", "Z+", "Z-", "F+",
                               "F-", "Set P", "Call P", "",   "",     "",   ""};
    for (int i = 0; i < 15; ++i)
        QCOMPARE(w.Command1_ZELO[i]->text(), captions[i]);
    for (int i = 0; i < 5; ++i)
        QVERIFY(!w.Command1_ZELO[i]->icon().isNull());
    QVERIFY(!w.windowIcon().isNull());

    QCOMPARE(w.Label2.count(6), std::size_t(0));
    QCOMPARE(w.Label2.at(7)->text(), QStringLiteral("PS"));
    QCOMPARE(w.Text_B0[0]->toolTip(), QStringLiteral("Byte 1 (STX) - Start of Text, fixed to A0"));
    QCOMPARE(w.Text_B0[3]->toolTip(), QStringLiteral("Byte 3 - Command 4"));
    QCOMPARE(w.Text_B0[0]->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(w.Text_B0[4]->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(w.Text_B0[2]->alignment(), Qt::AlignCenter);
    QVERIFY(w.Command_ZELO_TX->font().bold());
    QCOMPARE(w.Command_ZELO_TX->font().family(), QStringLiteral("MS Sans Serif"));
}

void TestHaupt::byteFieldsHoldTheirLimit_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("kept");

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
    FrameRegister frame(f.window.Text_B0);
    frame.setText(field, written);
    QCOMPARE(f.window.Text_B0[field]->text(), kept);

    // Typing stops at the limit as well.
    f.window.Text_B0[field]->clear();
    QTest::keyClicks(f.window.Text_B0[field], written);
    QCOMPARE(f.window.Text_B0[field]->text(), kept);
}

void TestHaupt::tabOrder()
{
    WindowFixture f;
    HAUPT &w = f.window;
    std::vector<QWidget *> expected{w.Command1_ZELO[4],  w.Command1_ZELO[3],  w.Command1_ZELO[2],
                                    w.Command1_ZELO[1],  w.Command1_ZELO[0],  w.Command1_ZELO[12],
                                    w.Command1_ZELO[11], w.Command1_ZELO[10], w.Command1_ZELO[9],
                                    w.Command1_ZELO[8],  w.Command1_ZELO[7],  w.Command1_ZELO[6],
                                    w.Command1_ZELO[5],  w.CommandHILFE1,     w.Command_ZELO_TX};
    for (int i = 6; i >= 0; --i)
        expected.push_back(w.Text_B0[i]);
    expected.insert(expected.end(), {w.HScroll_SPEED_H, w.HScroll_SPEED_V, w.Command1_ZELO[13],
                                     w.Command1_ZELO[14], w.Text1});
    expected.insert(expected.end(), w.Command_PLUS.begin(), w.Command_PLUS.end());
    expected.insert(expected.end(), w.Command_MINUS.begin(), w.Command_MINUS.end());

    std::vector<QWidget *> walked{expected.front()};
    for (QWidget *next = expected.front()->nextInFocusChain(); next != expected.front();
         next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            walked.push_back(next);
    }
    QCOMPARE(walked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(walked[i] == expected[i], qPrintable(QString("stop %1").arg(i)));
}

void TestHaupt::menuTree()
{
    WindowFixture f;
    HAUPT &w = f.window;
    QStringList bar;
    for (QAction *a : w.menuBar()->actions())
        bar << a->text();
    QCOMPARE(bar, (QStringList{"Datei", "open", "close", "Optionen", "?"}));
    QCOMPARE(w.MENUE_DATEI->menu()->actions(), QList<QAction *>{w.MENUE_END});
    QCOMPARE(w.MEBUE_OPTIONEN->menu()->actions(),
             (QList<QAction *>{w.MENUE_PORT, w.PORTSCAN, w.Settings}));
    QCOMPARE(w.PORTSCAN->text(), QStringLiteral("Port Scan"));
    QCOMPARE(w.Settings->text(), QStringLiteral("Port Settings"));
    for (QAction *a : {w.MENUE_OPEN, w.MENUE_CLOSE, w.MENUE_HILFE})
        QVERIFY(!a->menu());
    for (QAction *a : w.findChildren<QAction *>())
        QVERIFY(a->shortcut().isEmpty());

    // After the first tick, with the port closed.
    QVERIFY(w.MENUE_PORT->isEnabled());
    QVERIFY(w.MENUE_OPEN->isEnabled());
    QVERIFY(!w.MENUE_CLOSE->isEnabled());
    for (QAction *a : {w.MENUE_END, w.PORTSCAN, w.Settings, w.MENUE_HILFE})
        QVERIFY(a->isEnabled());
}

void TestHaupt::startUpShowsCentredWindowWithClockAndFocusOnDown()
{
    HAUPT *w = Module1_Main();
    QVERIFY(w->isVisible());
    QVERIFY2(
        QRegularExpression(R"(^\d{1,2}:\d\d:\d\d.* COM:1$)").match(w->windowTitle()).hasMatch(),
        qPrintable(w->windowTitle()));
    QCOMPARE(w->Timer1->interval(), 1000);
    QCOMPARE(w->focusWidget(), w->Command1_ZELO[4]);
    const QRect screen = w->screen()->availableGeometry();
    QVERIFY(qAbs(w->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(w->geometry().center().y() - screen.center().y()) <= 1);
    QCOMPARE(w->client->size(), QSize(540, 595));
    QPointer<HAUPT> guard(w);
    w->close();
    QTRY_VERIFY(guard.isNull()); // the window deletes itself when closed
}

void TestHaupt::closingTheWindowClosesThePort()
{
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindAs(1));
    QPointer<HAUPT> w = Module1_Main();
    w->portCommands().MENUE_OPEN_Click();
    QVERIFY(w->MSComm1->PortOpen());
    w->close();
    QTRY_VERIFY(w.isNull());
    // With the device side released, the pty can be opened exclusively again.
    SerialControl again;
    QVERIFY(again.setPortOpen(true).ok());
}

QTEST_MAIN(TestHaupt)
#include "tst_haupt.moc"
