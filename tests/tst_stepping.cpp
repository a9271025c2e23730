// SPDX-License-Identifier: MIT
#include "windowfixture.h"

#include "logbox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace zelo;

namespace {

// Field names by index: 0..5 are the frame's bytes and 6 (PS) is the checksum field. Row names and
// namesOnly both use them.
const QStringList kLabels{"STX", "Adr", "C1", "C2", "D1", "D2", "PS"};

// A frame that goes out as it stands: FF 01 00 00 00 00, checksum 0.
const QStringList kBaseFrame{"FF", "1", "0", "0", "0", "0", "0"};

// How a step on the wide field D2 ends. Only Sent puts bytes on the line. FrameRefused and
// Overflow each show one box naming D2 and leave the checksum field as it was. Overflow also
// leaves D2's text unchanged.
enum class Outcome {
    Sent,         // the field steps and the frame goes out
    FrameRefused, // the field steps, but it is no byte: nothing goes out
    Overflow,     // the step would leave the field value range
    NoValue,      // the field holds no hex value
};

// The base frame with `text` in `field`, written into the window's fields.
QStringList withField(WindowFixture &f, int field, const QString &text)
{
    // This is a copy, so kBaseFrame stays as it is for every other row. The list returned is what
    // the fields hold before the click, for the caller to adjust and compare.
    QStringList fields = kBaseFrame;
    fields[field] = text;
    f.setFieldTexts(fields);
    return fields;
}

// Only the sign of direction counts: above zero clicks the field's plus button, zero or below its
// minus button.
void click(WindowFixture &f, int field, int direction)
{
    (direction > 0 ? f.window.ui.Command_PLUS : f.window.ui.Command_MINUS)[field]->click();
}

// Whether `text` names field `label` as a word of its own, and no other field.
bool namesOnly(const QString &text, const QString &label)
{
    // Word boundaries keep "D2" from matching inside a longer token such as "D21". The escape
    // keeps each label literal in the pattern.
    auto named = [&text](const QString &l) {
        return text.contains(
            QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(l))));
    };
    // False if the label is missing, or if the loop below finds any other field's label too. So a
    // message naming both C1 and D1 counts for neither.
    if (!named(label))
        return false;
    for (const QString &other : kLabels) {
        if (other != label && named(other))
            return false;
    }
    return true;
}

// Fields 0..5 as bytes, then their checksum: what goes out for these texts.
QByteArray wireFor(const QStringList &fields)
{
    QByteArray wire;
    int sum = 0;
    // Only fields 0..5 are frame bytes, parsed as hex: "FF" gives 255. Field 6 is replaced by the
    // computed checksum, so its text plays no part.
    for (int i = 0; i < 6; ++i) {
        const int value = fields[i].toInt(nullptr, 16);
        wire.append(char(value));
        sum += value;
    }
    // Modulo 255, not 256. For the base frame, 0xFF + 0x01 = 256 and 256 % 255 = 1, so it goes out
    // with checksum 01.
    wire.append(char(sum % 255));
    return wire;
}

QString logLine(const QByteArray &wire)
{
    QString line;
    // Each byte is written in upper-case hex without a leading zero and is followed by a comma,
    // then CR LF ends the line. 0x0A gives "A,", so the base frame logs "FF,1,0,0,0,0,1,\r\n".
    for (char byte : wire)
        line += QString::number(uchar(byte), 16).toUpper() + QLatin1Char(',');
    return line + QStringLiteral("\r\n");
}

} // namespace

// Lets Outcome be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(Outcome)

class TestStepping : public QObject
{
    Q_OBJECT

private slots:
    // Stepped values
    void twoCharacterField_data();
    void twoCharacterField();
    void wideField_data();
    void wideField();
    void checksumField_data();
    void checksumField();

    // Refusals
    void fieldWithoutValue_data();
    void fieldWithoutValue();
    void otherFieldSpoilsFrame();
};

void TestStepping::twoCharacterField_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("after");

    // One starting text, with the texts expected after a plus and after a minus step.
    struct Step {
        const char *before;
        const char *afterPlus;
        const char *afterMinus;
    };
    // Leading zeros go and lower case comes back upper case: "09" plus gives "A". At a byte's
    // edges the texts are the wide field's for the same step cut to two characters. Minus on 0
    // shows FF where D2 shows FFFF, and plus on FF shows 10 where D2 shows 100.
    const Step steps[] = {
        {"0", "1", "FF"},   {"00", "1", "FF"},  {"09", "A", "8"},   {"0F", "10", "E"},
        {"FE", "FF", "FD"}, {"fe", "FF", "FD"}, {"FF", "10", "FE"}, {"ff", "10", "FE"},
    };
    // Fields STX to D1 only; D2 and PS have tests of their own. Eight starts, two directions and
    // five fields give 80 rows.
    for (int field = 0; field <= 4; ++field) {
        for (const Step &s : steps) {
            QTest::addRow("%s %s +", qPrintable(kLabels[field]), s.before)
                << field << QString::fromLatin1(s.before) << +1 << QString::fromLatin1(s.afterPlus);
            QTest::addRow("%s %s -", qPrintable(kLabels[field]), s.before)
                << field << QString::fromLatin1(s.before) << -1
                << QString::fromLatin1(s.afterMinus);
        }
    }
}

void TestStepping::twoCharacterField()
{
    QFETCH(int, field);
    QFETCH(QString, before);
    QFETCH(int, direction);
    QFETCH(QString, after);

    WindowFixture f;
    QVERIFY(f.openPort());
    // After the step the whole frame goes out at once, carrying the stepped text.
    QStringList fields = withField(f, field, before);

    click(f, field, direction);

    // Whatever the field shows is what gets sent: "FF" plus shows "10", which goes out as 0x10.
    QCOMPARE(f.window.ui.Text_B0[field]->text(), after);
    fields[field] = after;
    const QByteArray wire = wireFor(fields);
    // Exactly one frame: seven bytes, then drain finds nothing more on the line.
    QCOMPARE(f.line.read(7), wire);
    QCOMPARE(f.line.drain(30), QByteArray());
    // The checksum field is rewritten with the checksum that was sent, in the same unpadded
    // upper-case form.
    QCOMPARE(f.window.ui.Text_B0[6]->text(), QString::number(uchar(wire[6]), 16).toUpper());
    QCOMPARE(f.window.ui.Text1->text(), logLine(wire));
    // A step whose frame goes out raises no box.
    QCOMPARE(f.boxes.messages.size(), std::size_t(0));
}

void TestStepping::wideField_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("after");
    QTest::addColumn<Outcome>("outcome");

    // The rows treat D2 as a signed 16-bit value in hex. FFFF is -1, so plus gives 0 and is sent.
    // 7FFF plus and 8000 minus leave that range, so the text stays. Any stepped value outside
    // 00..FF, such as 100 or FFFE, is refused as a frame.
    QTest::newRow("0 +") << "0" << +1 << "1" << Outcome::Sent;
    QTest::newRow("0000 +") << "0000" << +1 << "1" << Outcome::Sent;
    QTest::newRow("0 -") << "0" << -1 << "FFFF" << Outcome::FrameRefused;
    QTest::newRow("0000 -") << "0000" << -1 << "FFFF" << Outcome::FrameRefused;
    QTest::newRow("FF +") << "FF" << +1 << "100" << Outcome::FrameRefused;
    QTest::newRow("FF -") << "FF" << -1 << "FE" << Outcome::Sent;
    QTest::newRow("fe +") << "fe" << +1 << "FF" << Outcome::Sent;
    QTest::newRow("100 +") << "100" << +1 << "101" << Outcome::FrameRefused;
    QTest::newRow("100 -") << "100" << -1 << "FF" << Outcome::Sent;
    QTest::newRow("FFFF +") << "FFFF" << +1 << "0" << Outcome::Sent;
    QTest::newRow("FFFF -") << "FFFF" << -1 << "FFFE" << Outcome::FrameRefused;
    QTest::newRow("7FFF +") << "7FFF" << +1 << "7FFF" << Outcome::Overflow;
    QTest::newRow("7FFF -") << "7FFF" << -1 << "7FFE" << Outcome::FrameRefused;
    QTest::newRow("8000 +") << "8000" << +1 << "8001" << Outcome::FrameRefused;
    QTest::newRow("8000 -") << "8000" << -1 << "8000" << Outcome::Overflow;
}

void TestStepping::wideField()
{
    QFETCH(QString, before);
    QFETCH(int, direction);
    QFETCH(QString, after);
    QFETCH(Outcome, outcome);

    WindowFixture f;
    QVERIFY(f.openPort());
    QStringList fields = kBaseFrame;
    fields[5] = before;
    // The base frame's checksum is 1, so 5A still standing after a refusal shows nothing rewrote
    // field 6.
    fields[6] = QStringLiteral("5A");
    f.setFieldTexts(fields);

    click(f, 5, direction);

    // In every outcome the field shows the expected text; for Overflow that is its unchanged text.
    QCOMPARE(f.window.ui.Text_B0[5]->text(), after);
    if (outcome == Outcome::Sent) {
        fields[5] = after;
        const QByteArray wire = wireFor(fields);
        QCOMPARE(f.line.read(7), wire);
        QCOMPARE(f.window.ui.Text1->text(), logLine(wire));
        QCOMPARE(f.boxes.messages.size(), std::size_t(0));
    } else {
        // A refusal means nothing on the line, no log line, field 6 still 5A, and one box titled
        // ZELO that names D2 alone.
        QCOMPARE(f.line.drain(100), QByteArray());
        QCOMPARE(f.window.ui.Text1->text(), QString());
        QCOMPARE(f.window.ui.Text_B0[6]->text(), QStringLiteral("5A"));
        QCOMPARE(f.boxes.messages.size(), std::size_t(1));
        QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
        QVERIFY2(namesOnly(f.boxes.messages[0].text, QStringLiteral("D2")),
                 qPrintable(f.boxes.messages[0].text));
    }
    // No outcome here closes the port.
    QVERIFY(f.window.ui.MSComm1->PortOpen());
}

void TestStepping::checksumField_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("after"); // what field 6 shows in the end

    // Fields 0..5 are FF 01 00 00 00 00: the checksum is 1.
    QTest::newRow("open, 5 +") << true << "5" << +1 << "1";
    // With the port open, every PS step ends as 1, because sending rewrites field 6 with the
    // frame's checksum.
    QTest::newRow("open, 0 -") << true << "0" << -1 << "1";
    QTest::newRow("open, ff +") << true << "ff" << +1 << "1";
    // With the port closed the step stays and shows as in twoCharacterField: minus on 0 gives FF,
    // plus on FF gives 10.
    QTest::newRow("closed, 5 +") << false << "5" << +1 << "6";
    QTest::newRow("closed, 0 -") << false << "0" << -1 << "FF";
    QTest::newRow("closed, FF +") << false << "FF" << +1 << "10";
    QTest::newRow("closed, fe +") << false << "fe" << +1 << "FF";
}

void TestStepping::checksumField()
{
    QFETCH(bool, portOpen);
    QFETCH(QString, before);
    QFETCH(int, direction);
    QFETCH(QString, after);

    WindowFixture f;
    if (portOpen)
        QVERIFY(f.openPort());
    else
        QVERIFY(f.line.bindAs(1)); // bound, but never opened
    QStringList fields{"FF", "1", "0", "0", "0", "0", before};
    f.setFieldTexts(fields);

    click(f, 6, direction);

    QCOMPARE(f.window.ui.Text_B0[6]->text(), after);
    if (portOpen) {
        // The checksum of FF 01 00 00 00 00 is 256 % 255 = 1, whatever the step left in field 6.
        QCOMPARE(f.line.read(7), QByteArray::fromHex("ff010000000001"));
        QCOMPARE(f.window.ui.Text1->text(), QStringLiteral("FF,1,0,0,0,0,1,\r\n"));
        QCOMPARE(f.boxes.messages.size(), std::size_t(0));
    } else {
        QCOMPARE(f.line.drain(100), QByteArray());
        QCOMPARE(f.window.ui.Text1->text(), QString());
        QCOMPARE(f.boxes.messages.size(), std::size_t(1));
        // A closed port is reported with this box, not with a message naming a field.
        QCOMPARE(f.boxes.messages[0].text, QStringLiteral("Port not open"));
    }
    fields[6] = after;
    // Fields 0..5 are untouched in both cases; only field 6 differs, changed either by the step or
    // by the checksum.
    QCOMPARE(f.fieldTexts(), fields);
}

void TestStepping::fieldWithoutValue_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");

    // Every field, checksum included, must reject an empty text and a non-hex letter. The three
    // extra rows are a non-hex letter between hex digits, a lone space and a leading minus sign.
    for (int field = 0; field < 7; ++field) {
        QTest::addRow("%s empty +", qPrintable(kLabels[field])) << field << QString() << +1;
        QTest::addRow("%s G -", qPrintable(kLabels[field])) << field << QStringLiteral("G") << -1;
    }
    QTest::newRow("D2 1G2 +") << 5 << QStringLiteral("1G2") << +1;
    QTest::newRow("C2 blank -") << 3 << QStringLiteral(" ") << -1;
    QTest::newRow("D1 minus sign +") << 4 << QStringLiteral("-1") << +1;
}

void TestStepping::fieldWithoutValue()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(int, direction);

    WindowFixture f;
    QVERIFY(f.openPort());
    QStringList fields = withField(f, field, text);

    click(f, field, direction);

    // The fields compare whole, so the clicked field keeps its text too: no step happens.
    QCOMPARE(f.fieldTexts(), fields);
    QCOMPARE(f.line.drain(100), QByteArray());
    QCOMPARE(f.window.ui.Text1->text(), QString());
    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    const QString message = f.boxes.messages[0].text;
    // The box names only the clicked field and, below, mentions hex in any letter case.
    QVERIFY2(namesOnly(message, kLabels[field]), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("hex"), Qt::CaseInsensitive), qPrintable(message));
    QCOMPARE(f.boxes.messages[0].title, QStringLiteral("ZELO"));
}

void TestStepping::otherFieldSpoilsFrame()
{
    // D1 steps, but C1 holds no value: the frame is refused as a whole and
    // the message names C1.
    WindowFixture f;
    QVERIFY(f.openPort());
    f.setFieldTexts({"FF", "1", "G", "0", "9", "0", "0"});

    f.window.ui.Command_PLUS[4]->click();

    // D1 went from 9 to A although the frame was refused: the step stands while the send fails.
    QCOMPARE(f.fieldTexts(), (QStringList{"FF", "1", "G", "0", "A", "0", "0"}));
    QCOMPARE(f.line.drain(100), QByteArray());
    QCOMPARE(f.window.ui.Text1->text(), QString());
    QCOMPARE(f.boxes.messages.size(), std::size_t(1));
    QVERIFY2(namesOnly(f.boxes.messages[0].text, QStringLiteral("C1")),
             qPrintable(f.boxes.messages[0].text));

    // Once C1 is mended the next step goes out.
    f.window.ui.Text_B0[2]->setText(QStringLiteral("0"));
    // Minus takes D1 from A back to 9, and now the frame goes out. 0xFF + 0x01 + 0x09 = 265, and
    // 265 % 255 = 10, hence the closing 0a.
    f.window.ui.Command_MINUS[4]->click();
    QCOMPARE(f.window.ui.Text_B0[4]->text(), QStringLiteral("9"));
    QCOMPARE(f.line.read(7), QByteArray::fromHex("ff01000009000a"));
}

// Builds the application object and runs each private slot, each _data slot feeding rows to the
// test of the same name.
QTEST_MAIN(TestStepping)
#include "tst_stepping.moc"
