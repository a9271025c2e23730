// SPDX-License-Identifier: MIT
#include "windowfixture.h"

#include "serial/statusclock.h"
#include "ui/logbox.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace zelo;

class TestTransmit : public QObject
{
    Q_OBJECT

private slots:
    void sendsFrameLogsLineAndWritesChecksum_data();
    void sendsFrameLogsLineAndWritesChecksum();
    void appendsToWhatTheOperatorTyped();
    void keepsCaretAndView();
    void closedPortShowsBoxAndNotice();
    void refusesFrameThatIsNotWhole_data();
    void refusesFrameThatIsNotWhole();
    void lineThatHangsUpEndsLogLineAndClosesPort();
};

void TestTransmit::sendsFrameLogsLineAndWritesChecksum_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("checksumField");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("as at start") << QStringList{"FF", "00", "00", "00", "00", "00", "00"} << "0"
                                 << "FF,0,0,0,0,0,0,\r\n"
                                 << QByteArray::fromHex("ff000000000000");
    QTest::newRow("up at 20") << QStringList{"FF", "01", "00", "08", "00", "20", "7F"} << "29"
                              << "FF,1,0,8,0,20,29,\r\n"
                              << QByteArray::fromHex("ff010008002029");
    QTest::newRow("modulo 255") << QStringList{"FF", "01", "00", "80", "7F", "00", "zz"} << "1"
                                << "FF,1,0,80,7F,0,1,\r\n"
                                << QByteArray::fromHex("ff0100807f0001");
    QTest::newRow("checksum FE") << QStringList{"FF", "00", "00", "00", "00", "FE", ""} << "FE"
                                 << "FF,0,0,0,0,FE,FE,\r\n"
                                 << QByteArray::fromHex("ff00000000fefe");
    QTest::newRow("lower case and padded kept")
        << QStringList{"FF", "01", "00", "0a", "00", "007F", "00"} << "8A"
        << "FF,1,0,A,0,7F,8A,\r\n"
        << QByteArray::fromHex("ff01000a007f8a");
}

void TestTransmit::sendsFrameLogsLineAndWritesChecksum()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, checksumField);
    QFETCH(QString, logLine);
    QFETCH(QByteArray, bytes);

    WindowFixture f;
    QVERIFY(f.openPort());
    f.setFieldTexts(fields);
    QTest::mouseClick(f.window.Command_ZELO_TX, Qt::LeftButton);

    QCOMPARE(f.line.read(7), bytes);
    QCOMPARE(f.window.Text1->text(), logLine);
    QStringList expected = fields;
    expected[6] = checksumField;
    QCOMPARE(f.fieldTexts(), expected); // fields 0..5 keep their text as typed
    QVERIFY(f.boxes.messages.empty());

    // A second send adds a second line and nothing else.
    QTest::mouseClick(f.window.Command_ZELO_TX, Qt::LeftButton);
    QCOMPARE(f.line.read(7), bytes);
    QCOMPARE(f.window.Text1->text(), logLine + logLine);
}

void TestTransmit::appendsToWhatTheOperatorTyped()
{
    WindowFixture f;
    QVERIFY(f.openPort());
    f.window.Text1->setText("note: ");
    f.window.transmit().Command_ZELO_TX_Click();
    QCOMPARE(f.window.Text1->text(), QStringLiteral("note: FF,0,0,0,0,0,0,\r\n"));
}

void TestTransmit::keepsCaretAndView()
{
    WindowFixture f;
    QVERIFY(f.openPort());
    f.window.Text1->setText("first line\r\nsecond");
    QTextCursor caret = f.window.Text1->textCursor();
    caret.setPosition(3);
    f.window.Text1->setTextCursor(caret);
    f.window.transmit().Command_ZELO_TX_Click();
    QCOMPARE(f.window.Text1->textCursor().position(), 3);

    // A caret at the very end stays where it was too, before the new text.
    caret.movePosition(QTextCursor::End);
    f.window.Text1->setTextCursor(caret);
    const int end = caret.position();
    f.window.transmit().Command_ZELO_TX_Click();
    QCOMPARE(f.window.Text1->textCursor().position(), end);
}

void TestTransmit::closedPortShowsBoxAndNotice()
{
    WindowFixture f;
    const QStringList fields{"FF", "G", "", "08", "00", "FFFF", "7F"};
    f.setFieldTexts(fields);
    QSignalSpy ticks(f.window.Timer1, &QTimer::timeout);

    QTest::mouseClick(f.window.Command_ZELO_TX, Qt::LeftButton);

    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QCOMPARE(f.boxes.messages[0].text, QStringLiteral("Port not open"));
    QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
    QCOMPARE(f.window.windowTitle(), QStringLiteral("immer zuerst Port öffnen"));
    QCOMPARE(f.window.Timer1->interval(), kNoticeHoldMs);
    QCOMPARE(f.fieldTexts(), fields);
    QCOMPARE(f.window.Text1->text(), QString());
    QCOMPARE(f.line.drain(50), QByteArray());

    // The next tick brings the clock back with its one-second period.
    QVERIFY(ticks.wait(kNoticeHoldMs + 1000));
    QVERIFY(f.window.windowTitle().endsWith(" COM:1"));
    QCOMPARE(f.window.Timer1->interval(), kClockPeriodMs);
}

void TestTransmit::refusesFrameThatIsNotWhole_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("named");

    QTest::newRow("no value in C2")
        << QStringList{"FF", "01", "00", "x8", "00", "20", "00"} << "C2 holds \"x8\"";
    QTest::newRow("empty STX") << QStringList{"", "01", "00", "08", "00", "20", "00"}
                               << "STX holds \"\"";
    QTest::newRow("negative sum") << QStringList{"FF", "01", "00", "08", "00", "8000", "00"}
                                  << "D2 holds \"8000\"";
    QTest::newRow("sum past 32767")
        << QStringList{"FF", "FF", "FF", "FF", "FF", "7FFF", "00"} << "D2 holds \"7FFF\"";
    QTest::newRow("D2 above FF") << QStringList{"FF", "01", "00", "08", "00", "100", "00"}
                                 << "D2 holds \"100\"";
}

void TestTransmit::refusesFrameThatIsNotWhole()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, named);

    WindowFixture f;
    QVERIFY(f.openPort());
    f.setFieldTexts(fields);
    f.window.transmit().Command_ZELO_TX_Click();

    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QVERIFY2(f.boxes.messages[0].text.contains(named), qPrintable(f.boxes.messages[0].text));
    QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
    QCOMPARE(f.fieldTexts(), fields); // field 6 not rewritten either
    QCOMPARE(f.window.Text1->text(), QString());
    QCOMPARE(f.line.drain(50), QByteArray());
    QVERIFY(f.window.MSComm1->PortOpen());
}

void TestTransmit::lineThatHangsUpEndsLogLineAndClosesPort()
{
    WindowFixture f;
    QVERIFY(f.openPort());
    f.window.transmit().Command_ZELO_TX_Click();
    QCOMPARE(f.line.read(7).size(), 7);

    f.line.hangUp();
    f.window.transmit().Command_ZELO_TX_Click();

    const QStringList lines = f.window.Text1->text().split("\r\n");
    QCOMPARE(lines.size(), 3); // two lines and what follows the last line end
    QCOMPARE(lines[0], QStringLiteral("FF,0,0,0,0,0,0,"));
    QCOMPARE(lines[1], QStringLiteral("FF,write failed, frame cut short"));
    QCOMPARE(lines[2], QString());
    QVERIFY(f.window.windowTitle().contains("COM 1"));
    QCOMPARE(f.window.Timer1->interval(), kNoticeHoldMs);
    QVERIFY(!f.window.MSComm1->PortOpen());

    // From then on the port reads closed: the usual closed-port path.
    f.window.transmit().Command_ZELO_TX_Click();
    QCOMPARE(f.boxes.messages.back().text, QStringLiteral("Port not open"));
}

QTEST_MAIN(TestTransmit)
#include "tst_transmit.moc"
