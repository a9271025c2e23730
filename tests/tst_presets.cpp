// SPDX-License-Identifier: MIT
#include "windowfixture.h"

#include "logbox.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace zelo;

namespace {

// The log line of a frame whose fields read `fields` after sending.
QString logLine(const QStringList &fields)
{
    // Joins the fields with commas and ends the line with one more comma and CR LF, so {"FF","1"}
    // gives "FF,1,\r\n". Callers compare it with the whole of Text1, so one click must log exactly
    // one such line.
    return fields.join(QLatin1Char(',')) + QStringLiteral(",\r\n");
}

} // namespace

// Every slot is data driven, and each row builds its own WindowFixture, so no port, field or
// message state carries over from one row to the next.
class TestPresets : public QObject
{
    Q_OBJECT

private slots:
    // Open port: the frame goes out
    void commandGoesOut_data();
    void commandGoesOut();
    void operatorTextIsOverwritten_data();
    void operatorTextIsOverwritten();
    void storePresetThenStepItsNumber_data();
    void storePresetThenStepItsNumber();

    // Closed port: the frame stays in the fields
    void closedPortKeepsRowValues_data();
    void closedPortKeepsRowValues();

    // Buttons 11 to 14
    void buttonWithoutCommand_data();
    void buttonWithoutCommand();
};

// index picks the Command1_ZELO button, and pan and tilt set the two bars. Worked through "1 left,
// pan 20": 20 is 0x14 in field 4, and field 6 is 0x01+0x00+0x04+0x14+0x00 = 0x19, the sum of
// fields 1 to 5.
void TestPresets::commandGoesOut_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pan");
    QTest::addColumn<int>("tilt");
    QTest::addColumn<QStringList>("fields"); // after sending, checksum in field 6
    QTest::addColumn<QByteArray>("wire");

    // The other bar always stands elsewhere, so taking the wrong bar shows.
    QTest::newRow("0 stop, pan 20")
        << 0 << 20 << 33 << QStringList{"FF", "1", "0", "0", "14", "0", "15"}
        << QByteArray::fromHex("ff010000140015");
    QTest::newRow("1 left, pan 20")
        << 1 << 20 << 33 << QStringList{"FF", "1", "0", "4", "14", "0", "19"}
        << QByteArray::fromHex("ff010004140019");
    QTest::newRow("2 right, pan 20")
        << 2 << 20 << 33 << QStringList{"FF", "1", "0", "2", "14", "0", "17"}
        << QByteArray::fromHex("ff010002140017");
    // Up and down put the tilt speed in field 5 instead. For tilt 20 that is 0x14, and the
    // checksum is 0x01+0x08+0x14 = 0x1D.
    QTest::newRow("3 UP, tilt 20")
        << 3 << 33 << 20 << QStringList{"FF", "1", "0", "8", "0", "14", "1D"}
        << QByteArray::fromHex("ff01000800141d");
    QTest::newRow("4 DOWN, tilt 20")
        << 4 << 33 << 20 << QStringList{"FF", "1", "0", "10", "0", "14", "25"}
        << QByteArray::fromHex("ff010010001425");
    // Rows 5 to 10 expect both speed fields at 0 while the bars stand at 50 and 60, so a command
    // that took a speed would fail here.
    QTest::newRow("5 Z+") << 5 << 50 << 60 << QStringList{"FF", "1", "0", "20", "0", "0", "21"}
                          << QByteArray::fromHex("ff010020000021");
    QTest::newRow("6 Z-") << 6 << 50 << 60 << QStringList{"FF", "1", "0", "40", "0", "0", "41"}
                          << QByteArray::fromHex("ff010040000041");
    QTest::newRow("7 F+") << 7 << 50 << 60 << QStringList{"FF", "1", "0", "80", "0", "0", "81"}
                          << QByteArray::fromHex("ff010080000081");
    // F- is the only row that sets field 2 and leaves field 3 at 0, which gives a checksum of
    // 0x01+0x01 = 0x02.
    QTest::newRow("8 F-") << 8 << 50 << 60 << QStringList{"FF", "1", "1", "0", "0", "0", "2"}
                          << QByteArray::fromHex("ff010100000002");
    QTest::newRow("9 Set P") << 9 << 50 << 60 << QStringList{"FF", "1", "0", "3", "0", "0", "4"}
                             << QByteArray::fromHex("ff010003000004");
    QTest::newRow("10 Call P") << 10 << 50 << 60 << QStringList{"FF", "1", "0", "7", "0", "0", "8"}
                               << QByteArray::fromHex("ff010007000008");
    // These are the ends of the bar range. 100 is 0x64, so "1 left, pan 100" sums 0x01+0x04+0x64 =
    // 0x69.
    QTest::newRow("0 stop, pan 0")
        << 0 << 0 << 100 << QStringList{"FF", "1", "0", "0", "0", "0", "1"}
        << QByteArray::fromHex("ff010000000001");
    QTest::newRow("1 left, pan 100")
        << 1 << 100 << 0 << QStringList{"FF", "1", "0", "4", "64", "0", "69"}
        << QByteArray::fromHex("ff010004640069");
    QTest::newRow("3 UP, tilt 100")
        << 3 << 0 << 100 << QStringList{"FF", "1", "0", "8", "0", "64", "6D"}
        << QByteArray::fromHex("ff01000800646d");
    QTest::newRow("4 DOWN, tilt 0")
        << 4 << 100 << 0 << QStringList{"FF", "1", "0", "10", "0", "0", "11"}
        << QByteArray::fromHex("ff010010000011");
}

// One click with the port open must do all of these: set the group title to the index, write the
// frame into the fields, put exactly those bytes on the line, log one line, raise no box and leave
// the port open.
void TestPresets::commandGoesOut()
{
    QFETCH(int, index);
    QFETCH(int, pan);
    QFETCH(int, tilt);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, wire);

    WindowFixture f;
    // The port has to be open first. Otherwise the click takes the closed path that
    // closedPortKeepsRowValues covers, which shows a box and sends nothing.
    QVERIFY(f.openPort());
    f.window.ui.HScroll_SPEED_H->setValue(pan);
    f.window.ui.HScroll_SPEED_V->setValue(tilt);

    f.window.ui.Command1_ZELO[index]->click();

    QCOMPARE(f.window.ui.Frame_ZELO->title(), QString::number(index));
    QCOMPARE(f.fieldTexts(), fields);
    QCOMPARE(f.line.read(wire.size()), wire);
    // The drain after the exact-length read must come back empty, which proves the click sent one
    // frame and nothing more.
    QCOMPARE(f.line.drain(50), QByteArray());
    QCOMPARE(f.window.ui.Text1->text(), logLine(fields));
    QCOMPARE(f.boxes.messages.size(), std::size_t(0));
    QVERIFY(f.window.ui.MSComm1->PortOpen());
}

void TestPresets::operatorTextIsOverwritten_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("letters everywhere, UP")
        << 3 << QStringList{"zz", "G", "x", "?", "q", "WXYZ", "!!"}
        << QStringList{"FF", "1", "0", "8", "0", "14", "1D"};
    QTest::newRow("empty fields, Z+") << 5 << QStringList{"", "", "", "", "", "", ""}
                                      << QStringList{"FF", "1", "0", "20", "0", "0", "21"};
    QTest::newRow("leading zeros and lower case, stop")
        << 0 << QStringList{"0f", "01", "0a", "00", "ab", "0000", "ff"}
        << QStringList{"FF", "1", "0", "0", "14", "0", "15"};
    QTest::newRow("four digits in D2, left")
        << 1 << QStringList{"A0", "2", "3", "4", "5", "7FFF", "6"}
        << QStringList{"FF", "1", "0", "4", "14", "0", "19"};
}

// The operator's texts (non-hex letters, empty strings, leading zeros, lower case, four digits)
// must all be replaced by the click. The result is upper case with no leading zeros, and the speed
// field reads 14, as a bar at 20 gives in commandGoesOut.
void TestPresets::operatorTextIsOverwritten()
{
    QFETCH(int, index);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, fields);

    WindowFixture f;
    QVERIFY(f.openPort());
    f.setFieldTexts(typed);
    // This confirms the typed texts really took hold, so the later compare shows that the click
    // overwrote them and that the setter did not fail.
    QCOMPARE(f.fieldTexts(), typed);

    f.window.ui.Command1_ZELO[index]->click();

    QCOMPARE(f.fieldTexts(), fields);
    // Builds the expected bytes from the expected fields by reading each one as hex, so "1D"
    // becomes 0x1D. Every expected field is valid hex, so no conversion falls back to 0.
    QByteArray wire;
    for (const QString &field : fields)
        wire.append(char(field.toUInt(nullptr, 16)));
    QCOMPARE(f.line.read(wire.size()), wire);
    QCOMPARE(f.boxes.messages.size(), std::size_t(0));
}

void TestPresets::storePresetThenStepItsNumber_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<QByteArray>>("frames"); // the click, then one per "+"

    QTest::newRow("9 Set P") << 9
                             << QList<QByteArray>{QByteArray::fromHex("ff010003000004"),
                                                  QByteArray::fromHex("ff010003000105"),
                                                  QByteArray::fromHex("ff010003000206"),
                                                  QByteArray::fromHex("ff010003000307")};
    QTest::newRow("10 Call P") << 10
                               << QList<QByteArray>{QByteArray::fromHex("ff010007000008"),
                                                    QByteArray::fromHex("ff010007000109"),
                                                    QByteArray::fromHex("ff01000700020a")};
}

// Each click on Command_PLUS[5] raises Text_B0[5] by one and sends the same command again with
// byte 5 and the checksum each one higher. For Set P, step 1 turns 00 04 into 01 05.
void TestPresets::storePresetThenStepItsNumber()
{
    QFETCH(int, index);
    QFETCH(QList<QByteArray>, frames);

    WindowFixture f;
    QVERIFY(f.openPort());
    f.window.ui.Command1_ZELO[index]->click();
    QCOMPARE(f.line.read(7), frames.front());

    // The loop starts at 1 because frames[0] is the frame from the preset click itself. Each step
    // is shown as upper-case hex without leading zeros.
    for (int step = 1; step < frames.size(); ++step) {
        f.window.ui.Command_PLUS[5]->click();
        QCOMPARE(f.window.ui.Text_B0[5]->text(), QString::number(step, 16).toUpper());
        QCOMPARE(f.line.read(7), frames[step]);
    }
    QCOMPARE(f.line.drain(50), QByteArray());
    // The title still shows the preset's index, so "+" resends the stored command without changing
    // the selection.
    QCOMPARE(f.window.ui.Frame_ZELO->title(), QString::number(index));
    QCOMPARE(f.boxes.messages.size(), std::size_t(0));
}

// In the openedAndClosed rows the port is opened and closed before the click, so a closed port
// must act the same whether or not it was ever open. Field 6 here does not always equal what the
// same press computes on an open port: "3 UP, tilt 20" expects 29 here and 1D there.
void TestPresets::closedPortKeepsRowValues_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pan");
    QTest::addColumn<int>("tilt");
    QTest::addColumn<bool>("openedAndClosed");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("3 UP, tilt 20")
        << 3 << 33 << 20 << false << QStringList{"FF", "1", "0", "8", "0", "14", "29"};
    QTest::newRow("1 left, pan 20")
        << 1 << 20 << 33 << false << QStringList{"FF", "1", "0", "4", "14", "0", "0"};
    QTest::newRow("0 stop, pan 100")
        << 0 << 100 << 0 << false << QStringList{"FF", "1", "0", "0", "64", "0", "1"};
    QTest::newRow("2 right, pan 0")
        << 2 << 0 << 100 << false << QStringList{"FF", "1", "0", "2", "0", "0", "23"};
    QTest::newRow("4 DOWN, tilt 100")
        << 4 << 0 << 100 << false << QStringList{"FF", "1", "0", "10", "0", "64", "31"};
    QTest::newRow("8 F-") << 8 << 20 << 20 << false
                          << QStringList{"FF", "1", "1", "0", "0", "0", "2"};
    QTest::newRow("9 Set P") << 9 << 20 << 20 << false
                             << QStringList{"FF", "1", "0", "3", "0", "0", "0"};
    QTest::newRow("3 UP after open and close")
        << 3 << 33 << 20 << true << QStringList{"FF", "1", "0", "8", "0", "14", "29"};
    QTest::newRow("7 F+ after open and close")
        << 7 << 20 << 20 << true << QStringList{"FF", "1", "0", "80", "0", "0", "81"};
}

// A click on a closed port still selects the row and fills the fields. It raises exactly one "Port
// not open" box titled "ZELO", swaps the caption's clock for a notice, logs nothing, sends nothing
// and never asks the program to end.
void TestPresets::closedPortKeepsRowValues()
{
    QFETCH(int, index);
    QFETCH(int, pan);
    QFETCH(int, tilt);
    QFETCH(bool, openedAndClosed);
    QFETCH(QStringList, fields);

    WindowFixture f;
    if (openedAndClosed) {
        QVERIFY(f.openPort());
        f.window.portCommands().MENUE_CLOSE_Click();
    }
    QVERIFY(!f.window.ui.MSComm1->PortOpen());
    f.window.ui.HScroll_SPEED_H->setValue(pan);
    f.window.ui.HScroll_SPEED_V->setValue(tilt);
    // Calling the timer slot directly puts the clock ("COM:1") in the caption before the click.
    // The checks after the click then show that the click replaced it.
    f.window.statusClock().Timer1_Timer();
    QVERIFY(f.window.windowTitle().contains(QStringLiteral("COM:1")));

    f.window.ui.Command1_ZELO[index]->click();

    QCOMPARE(f.window.ui.Frame_ZELO->title(), QString::number(index));
    QCOMPARE(f.fieldTexts(), fields);
    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QCOMPARE(f.boxes.messages[0].text, QStringLiteral("Port not open"));
    QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
    // The caption carries a notice instead of the clock.
    QVERIFY(!f.window.windowTitle().isEmpty());
    QVERIFY2(!f.window.windowTitle().contains(QStringLiteral("COM:")),
             qPrintable(f.window.windowTitle()));
    QCOMPARE(f.window.ui.Text1->text(), QString());
    // Only rows that opened the port have bytes that could have reached the line, so only they
    // drain it.
    if (openedAndClosed)
        QCOMPARE(f.line.drain(100), QByteArray());
    QCOMPARE(f.endRequests, 0);
}

void TestPresets::buttonWithoutCommand_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("11") << 11;
    QTest::newRow("12") << 12;
    QTest::newRow("13") << 13;
    QTest::newRow("14") << 14;
}

// Buttons 11 to 14 have no text and no command. A click only moves the group title, and the
// fields, log, boxes, inputs and line stay as they were.
void TestPresets::buttonWithoutCommand()
{
    QFETCH(int, index);

    WindowFixture f;
    QVERIFY(f.openPort());
    // These starting texts are invalid on purpose, so any rewrite by the click would show in the
    // compare.
    const QStringList before{"A0", "3", "G", "", "7", "1234", "zz"};
    f.setFieldTexts(before);
    f.window.ui.Text1->setText(QStringLiteral("kept\r\n"));

    QAbstractButton *button = f.window.ui.Command1_ZELO[index];
    QCOMPARE(button->text(), QString());
    button->click();

    QCOMPARE(f.window.ui.Frame_ZELO->title(), QString::number(index));
    QCOMPARE(f.fieldTexts(), before);
    QCOMPARE(f.window.ui.Text1->text(), QStringLiteral("kept\r\n"));
    QCOMPARE(f.boxes.messages.size(), std::size_t(0));
    QCOMPARE(f.boxes.inputs.size(), std::size_t(0));
    QCOMPARE(f.line.drain(100), QByteArray());
    QCOMPARE(f.endRequests, 0);

    // The program carries on: the next command still goes out.
    f.window.ui.Command1_ZELO[3]->click();
    QCOMPARE(f.window.ui.Frame_ZELO->title(), QStringLiteral("3"));
    QCOMPARE(f.line.read(7), QByteArray::fromHex("ff01000800141d"));
    QVERIFY(f.window.ui.MSComm1->PortOpen());
}

QTEST_MAIN(TestPresets)
#include "tst_presets.moc"
