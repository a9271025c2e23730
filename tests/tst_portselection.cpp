// SPDX-License-Identifier: MIT
#include "standarderror.h"
#include "windowfixture.h"

#include "logbox.h"
#include "portlookup.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace zelo;

// Drives the Port, Port Settings and Port Scan commands through the fixture's scripted boxes. Each
// input box takes the next entry of f.boxes.answers and is recorded in f.boxes.inputs, and each
// message lands in f.boxes.messages. A std::nullopt answer, or an empty queue, plays a cancelled
// box.
class TestPortSelection : public QObject
{
    Q_OBJECT

private slots:
    // "Port"
    void portNumberAnswer_data();
    void portNumberAnswer();
    void portNumberCancelled();
    void portNumberOffersCurrentNumber();

    // "Port Settings"
    void settingsAnswer_data();
    void settingsAnswer();
    void settingsCancelled();
    void settingsOnOpenPort_data();
    void settingsOnOpenPort();

    // "Port Scan"
    void scan_data();
    void scan();
    void scanSaysWhyOnlyForPortsThatAreThere_data();
    void scanSaysWhyOnlyForPortsThatAreThere();
};

// Port 0 in a row means refused, so the port stays 1. The rows check both bounds: 255 is accepted,
// while 0 and 256 are refused. They also cover values beyond 16 bits and beyond int (32768,
// -32769, 99999999999), which must be refused rather than wrapped into range.
void TestPortSelection::portNumberAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("port"); // 0: refused, the port stays 1

    QTest::newRow("5") << "5" << 5;
    QTest::newRow("unchanged 1") << "1" << 1;
    QTest::newRow("16") << "16" << 16;
    QTest::newRow("255") << "255" << 255;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("1.5") << "1.5" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("-3") << "-3" << 0;
    QTest::newRow("256") << "256" << 0;
    QTest::newRow("99999") << "99999" << 0;
    QTest::newRow("32768") << "32768" << 0;
    QTest::newRow("-32769") << "-32769" << 0;
    QTest::newRow("beyond any int") << "99999999999" << 0;
}

void TestPortSelection::portNumberAnswer()
{
    QFETCH(QString, answer);
    QFETCH(int, port);

    WindowFixture f;
    f.boxes.answers.push_back(answer);

    f.window.ui.MENUE_PORT->trigger();

    QCOMPARE(f.boxes.inputs.size(), std::size_t(1));
    QCOMPARE(f.boxes.inputs[0].prompt, QStringLiteral("Wert von 1 bis 16 eingeben"));
    QCOMPARE(f.boxes.inputs[0].title, QStringLiteral("InputBox-Demo"));
    // The box offers the current number as its default, and a fresh fixture starts at 1.
    QCOMPARE(f.boxes.inputs[0].defaultText, QStringLiteral("1"));

    // A refused answer keeps port 1. For "256", CommPort stays 1 and one ZELO message names "256",
    // the word port and "(1 to 255)".
    const int expected = port == 0 ? 1 : port;
    QCOMPARE(int(f.window.ui.MSComm1->CommPort()), expected);
    if (port == 0) {
        QCOMPARE(f.boxes.messages.size(), std::size_t(1));
        QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
        const QString message = f.boxes.messages[0].text;
        QVERIFY2(message.contains(answer), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("port"), Qt::CaseInsensitive),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("(1 to 255)")), qPrintable(message));
    } else {
        QCOMPARE(f.boxes.messages.size(), std::size_t(0));
    }

    // The number shows in the caption only at the next tick, and choosing a number leaves the port
    // closed.
    f.window.statusClock().Timer1_Timer();
    QVERIFY2(f.window.windowTitle().endsWith(QStringLiteral("COM:%1").arg(expected)),
             qPrintable(f.window.windowTitle()));
    QVERIFY(!f.window.ui.MSComm1->PortOpen());
}

// Cancelling after "7" was accepted keeps 7 and opens no message box. The second call goes
// straight to the handler instead of through the action.
void TestPortSelection::portNumberCancelled()
{
    WindowFixture f;
    f.boxes.answers.push_back(QStringLiteral("7"));
    f.window.ui.MENUE_PORT->trigger();
    QCOMPARE(int(f.window.ui.MSComm1->CommPort()), 7);

    f.boxes.answers.push_back(std::nullopt);
    f.window.portSelection().MENUE_PORT_Click();

    QCOMPARE(f.boxes.inputs.size(), std::size_t(2));
    QCOMPARE(int(f.window.ui.MSComm1->CommPort()), 7);
    QCOMPARE(f.boxes.messages.size(), std::size_t(0));
}

// Each box offers the current number. "12" sets 12. "abc" is refused, so the third box still
// offers 12. "200" sets 200, and the fourth call finds the queue empty, which cancels. Only the
// refusal makes a message.
void TestPortSelection::portNumberOffersCurrentNumber()
{
    WindowFixture f;
    f.boxes.answers.push_back(QStringLiteral("12"));
    f.boxes.answers.push_back(QStringLiteral("abc"));
    f.boxes.answers.push_back(QStringLiteral("200"));
    f.window.portSelection().MENUE_PORT_Click();
    f.window.portSelection().MENUE_PORT_Click();
    f.window.portSelection().MENUE_PORT_Click();
    f.window.portSelection().MENUE_PORT_Click(); // nothing queued: cancelled

    QCOMPARE(f.boxes.inputs.size(), std::size_t(4));
    QCOMPARE(f.boxes.inputs[0].defaultText, QStringLiteral("1"));
    QCOMPARE(f.boxes.inputs[1].defaultText, QStringLiteral("12"));
    QCOMPARE(f.boxes.inputs[2].defaultText, QStringLiteral("12"));
    QCOMPARE(f.boxes.inputs[3].defaultText, QStringLiteral("200"));
    QCOMPARE(int(f.window.ui.MSComm1->CommPort()), 200);
    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
}

// The settings column is what Settings() reads back after acceptance, with parity lower-cased
// ("19200,E,7,2" becomes "19200,e,7,2"). The named column must appear in the refusal message, and
// an empty answer is named in quotes.
void TestPortSelection::settingsAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("settings"); // empty: refused
    QTest::addColumn<QString>("named");    // a part of the message when refused

    QTest::newRow("9600,n,8,1") << "9600,n,8,1"
                                << "9600,n,8,1"
                                << "";
    QTest::newRow("unchanged") << "2400,n,8,1"
                               << "2400,n,8,1"
                               << "";
    QTest::newRow("19200,E,7,2") << "19200,E,7,2"
                                 << "19200,e,7,2"
                                 << "";
    QTest::newRow("unknown parity") << "2400,x,8,1"
                                    << ""
                                    << "parity";
    QTest::newRow("abc") << "abc"
                         << ""
                         << "abc";
    QTest::newRow("empty") << ""
                           << ""
                           << "\"\"";
    QTest::newRow("baud 0") << "0,n,8,1"
                            << ""
                            << "baud rate";
    QTest::newRow("data bits 9") << "2400,n,9,1"
                                 << ""
                                 << "data bits";
    QTest::newRow("stop bits 3") << "2400,n,8,3"
                                 << ""
                                 << "stop bits";
}

void TestPortSelection::settingsAnswer()
{
    QFETCH(QString, answer);
    QFETCH(QString, settings);
    QFETCH(QString, named);

    WindowFixture f;
    f.boxes.answers.push_back(answer);

    f.window.ui.Settings->trigger();

    QCOMPARE(f.boxes.inputs.size(), std::size_t(1));
    QCOMPARE(f.boxes.inputs[0].prompt, QString());
    QCOMPARE(f.boxes.inputs[0].title, QStringLiteral("Settings"));
    // The default offered is the port's starting settings, which every refused row must also leave
    // in place.
    QCOMPARE(f.boxes.inputs[0].defaultText, QStringLiteral("2400,n,8,1"));

    if (settings.isEmpty()) {
        QCOMPARE(f.window.ui.MSComm1->Settings(), QStringLiteral("2400,n,8,1"));
        QCOMPARE(f.boxes.messages.size(), std::size_t(1));
        QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
        QVERIFY2(f.boxes.messages[0].text.contains(named), qPrintable(f.boxes.messages[0].text));
    } else {
        QCOMPARE(f.window.ui.MSComm1->Settings(), settings);
        QCOMPARE(f.boxes.messages.size(), std::size_t(0));

        // The next box offers what is set now.
        f.window.portSelection().Settings_Click();
        QCOMPARE(f.boxes.inputs.size(), std::size_t(2));
        QCOMPARE(f.boxes.inputs[1].defaultText, settings);
        QCOMPARE(f.window.ui.MSComm1->Settings(), settings);
    }
}

// A cancelled second box keeps the settings the first one accepted and shows no message.
void TestPortSelection::settingsCancelled()
{
    WindowFixture f;
    f.boxes.answers.push_back(QStringLiteral("4800,n,8,2"));
    f.boxes.answers.push_back(std::nullopt);
    f.window.portSelection().Settings_Click();
    f.window.portSelection().Settings_Click();

    QCOMPARE(f.boxes.inputs.size(), std::size_t(2));
    QCOMPARE(f.window.ui.MSComm1->Settings(), QStringLiteral("4800,n,8,2"));
    QCOMPARE(f.boxes.messages.size(), std::size_t(0));
}

// On an open port, speed and stop bits reach the pseudo-terminal. Any parity other than n, and 7
// data bits, are refused, and then the port keeps 2400,n,8,1. speed holds a termios B constant,
// compared as speed_t.
void TestPortSelection::settingsOnOpenPort_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("settings"); // what the port keeps
    QTest::addColumn<int>("speed");        // a B... constant
    QTest::addColumn<bool>("twoStopBits");
    QTest::addColumn<QString>("named"); // empty: accepted

    QTest::newRow("9600,n,8,1") << "9600,n,8,1"
                                << "9600,n,8,1" << int(B9600) << false << "";
    QTest::newRow("4800,n,8,2") << "4800,n,8,2"
                                << "4800,n,8,2" << int(B4800) << true << "";
    QTest::newRow("unchanged") << "2400,n,8,1"
                               << "2400,n,8,1" << int(B2400) << false << "";
    QTest::newRow("even parity") << "9600,e,8,1"
                                 << "2400,n,8,1" << int(B2400) << false << "parity";
    QTest::newRow("odd parity") << "9600,o,8,2"
                                << "2400,n,8,1" << int(B2400) << false << "parity";
    QTest::newRow("mark parity") << "9600,m,8,1"
                                 << "2400,n,8,1" << int(B2400) << false << "parity";
    QTest::newRow("space parity") << "9600,s,8,1"
                                  << "2400,n,8,1" << int(B2400) << false << "parity";
    QTest::newRow("7 data bits") << "9600,n,7,2"
                                 << "2400,n,8,1" << int(B2400) << false << "data bits";
    QTest::newRow("unknown parity") << "9600,x,8,1"
                                    << "2400,n,8,1" << int(B2400) << false << "parity";
}

void TestPortSelection::settingsOnOpenPort()
{
    QFETCH(QString, answer);
    QFETCH(QString, settings);
    QFETCH(int, speed);
    QFETCH(bool, twoStopBits);
    QFETCH(QString, named);

    WindowFixture f;
    QVERIFY(f.openPort());
    // The mode is read first and checked for B2400, which shows the opening applied the default
    // settings, so the later comparison measures only this change.
    const auto before = terminalMode(f.line);
    QVERIFY(before);
    QCOMPARE(before->speed, speed_t(B2400));

    f.boxes.answers.push_back(answer);
    f.window.portSelection().Settings_Click();

    QCOMPARE(f.window.ui.MSComm1->Settings(), settings);
    if (named.isEmpty()) {
        QCOMPARE(f.boxes.messages.size(), std::size_t(0));
    } else {
        QCOMPARE(f.boxes.messages.size(), std::size_t(1));
        QVERIFY2(f.boxes.messages[0].text.contains(named), qPrintable(f.boxes.messages[0].text));
    }
    // For a refused row such as "9600,o,8,2", the device keeps B2400 and one stop bit. Neither the
    // new speed nor the two stop bits of a refused answer reach it.
    const auto after = terminalMode(f.line);
    QVERIFY(after);
    QCOMPARE(after->speed, speed_t(speed));
    QCOMPARE(after->twoStopBits, twoStopBits);

    // The port stays open and usable.
    QVERIFY(f.window.ui.MSComm1->PortOpen());
    // Button 5's frame read from the far end shows the port still sends after the change.
    f.window.ui.Command1_ZELO[5]->click();
    QCOMPARE(f.line.read(7), QByteArray::fromHex("ff010020000021"));
}

// found lists every number the scan could open, in ascending order, each prefixed by "-". Number
// 17 has a device in one row but is never listed, and openOn 0 means the port is closed before the
// scan.
void TestPortSelection::scan_data()
{
    QTest::addColumn<QList<int>>("bound"); // ports with a pseudo-terminal behind
    QTest::addColumn<int>("openOn");       // 0: the port is closed before the scan
    QTest::addColumn<QString>("found");

    QTest::newRow("COM 1 and COM 3") << QList<int>{1, 3} << 0 << "Ports found: -1-3";
    QTest::newRow("none") << QList<int>{} << 0 << "Ports found: ";
    QTest::newRow("COM 16 alone") << QList<int>{16} << 0 << "Ports found: -16";
    QTest::newRow("beyond 16 not scanned") << QList<int>{2, 17} << 0 << "Ports found: -2";
    QTest::newRow("open on COM 1") << QList<int>{1, 3} << 1 << "Ports found: -1-3";
    QTest::newRow("open on COM 3") << QList<int>{3} << 3 << "Ports found: -3";
}

void TestPortSelection::scan()
{
    QFETCH(QList<int>, bound);
    QFETCH(int, openOn);
    QFETCH(QString, found);

    WindowFixture f;
    // Every number without a pseudo-terminal leads nowhere, so a real adapter
    // on this machine cannot show up in the result.
    QTemporaryDir scratch;
    QVERIFY(QDir().mkpath(portDirectory()));
    std::vector<std::unique_ptr<PseudoTerminal>> lines;
    // The loop runs to 17 so number 17 is also bound or pointed nowhere, letting the "beyond 16
    // not scanned" row show it is skipped.
    for (int number = 1; number <= 17; ++number) {
        if (bound.contains(number)) {
            lines.push_back(std::make_unique<PseudoTerminal>());
            QVERIFY(lines.back()->isValid());
            QVERIFY(lines.back()->bindAs(number));
        } else {
            // "gone" is never created in scratch, so this link points at nothing.
            QVERIFY(QFile::link(scratch.filePath(QStringLiteral("gone")), portLinkPath(number)));
        }
    }
    if (openOn != 0) {
        QVERIFY(f.window.ui.MSComm1->setCommPort(qint16(openOn)).ok());
        // The port is opened before the scan, and the rows with openOn still expect their number
        // in the result.
        f.window.portCommands().MENUE_OPEN_Click();
        QVERIFY(f.window.ui.MSComm1->PortOpen());
    }

    QElapsedTimer clock;
    clock.start();
    StandardErrorCapture standardError;
    f.window.ui.PORTSCAN->trigger();
    // Only logged; no row asserts on the duration.
    qDebug() << "scan took" << clock.elapsed() << "ms";
    QCOMPARE(standardError.lines(), QStringList()); // numbers with nothing behind stay quiet

    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QCOMPARE(f.boxes.messages[0].text, found);
    QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
    // Whatever was bound or open before, the scan ends with the port closed and CommPort at 16.
    QVERIFY(!f.window.ui.MSComm1->PortOpen());
    QCOMPARE(int(f.window.ui.MSComm1->CommPort()), 16);
    // No bound line receives any bytes, so the scan's openings write nothing.
    for (const auto &line : lines)
        QCOMPARE(line->drain(30), QByteArray());

    // It stays closed: the clock shows the new number and a command is refused.
    f.window.statusClock().Timer1_Timer();
    QVERIFY2(f.window.windowTitle().endsWith(QStringLiteral("COM:16")),
             qPrintable(f.window.windowTitle()));
    QVERIFY(!f.window.ui.MSComm1->PortOpen());
    // Command button 0 on the closed port gives a "Port not open" box and sends nothing down any
    // line.
    f.window.ui.Command1_ZELO[0]->click();
    QCOMPARE(f.boxes.messages.size(), std::size_t(2));
    QCOMPARE(f.boxes.messages[1].text, QStringLiteral("Port not open"));
    for (const auto &line : lines)
        QCOMPARE(line->drain(30), QByteArray());
}

// files link a number to a plain file, and named lists in order the numbers expected on standard
// error. Numbers linked to nothing must stay quiet.
void TestPortSelection::scanSaysWhyOnlyForPortsThatAreThere_data()
{
    QTest::addColumn<QList<int>>("bound"); // ports with a pseudo-terminal behind
    QTest::addColumn<QList<int>>("files"); // ports linked to a plain file
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QList<int>>("named"); // ports whose failure is told, in order
    QTest::addColumn<QString>("found");

    QTest::newRow("all open") << QList<int>{1, 3} << QList<int>{} << "2400,n,8,1" << QList<int>{}
                              << "Ports found: -1-3";
    // With even parity, both bound terminals fail to open: none is found, yet both are named on
    // standard error.
    QTest::newRow("parity the devices drop")
        << QList<int>{2, 5} << QList<int>{} << "2400,e,8,1" << QList<int>{2, 5} << "Ports found: ";
    QTest::newRow("plain file") << QList<int>{1} << QList<int>{4} << "2400,n,8,1" << QList<int>{4}
                                << "Ports found: -1";
}

void TestPortSelection::scanSaysWhyOnlyForPortsThatAreThere()
{
    QFETCH(QList<int>, bound);
    QFETCH(QList<int>, files);
    QFETCH(QString, settings);
    QFETCH(QList<int>, named);
    QFETCH(QString, found);

    WindowFixture f;
    QTemporaryDir scratch;
    // One empty plain file serves every number linked to it in the files column.
    QVERIFY(QFile(scratch.filePath("plain")).open(QIODevice::WriteOnly));
    QVERIFY(QDir().mkpath(portDirectory()));
    std::vector<std::unique_ptr<PseudoTerminal>> lines;
    for (int number = 1; number <= 16; ++number) {
        if (bound.contains(number)) {
            lines.push_back(std::make_unique<PseudoTerminal>());
            QVERIFY(lines.back()->bindAs(number));
        } else {
            const QString target = files.contains(number) ? "plain" : "gone";
            QVERIFY(QFile::link(scratch.filePath(target), portLinkPath(number)));
        }
    }
    // Set before the scan, so every opening the scan attempts uses these settings.
    QVERIFY(f.window.ui.MSComm1->setSettings(settings).ok());

    StandardErrorCapture standardError;
    f.window.ui.PORTSCAN->trigger();
    const QStringList said = standardError.lines();

    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QCOMPARE(f.boxes.messages[0].text, found);
    QCOMPARE(said.size(), named.size());
    // The \b word boundaries keep "COM 1" from matching a line about COM 16, and index i ties each
    // line to the expected order.
    for (int i = 0; i < named.size(); ++i)
        QVERIFY2(said[i].contains(QRegularExpression(QStringLiteral("\\bCOM %1\\b").arg(named[i]))),
                 qPrintable(said[i]));
}

// QTEST_MAIN supplies main and the application object. The .moc include is needed because this
// .cpp defines the Q_OBJECT class.
QTEST_MAIN(TestPortSelection)
#include "tst_portselection.moc"
