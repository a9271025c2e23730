// SPDX-License-Identifier: MIT
#include "fieldvalue.h"
#include "framecheck.h"

#include <QTest>

using namespace zelo;

// Table-driven checks of the text rules for frame fields: how a field's hex text is read into a
// value, how a value is written back, and how checkFrame turns six field texts into seven bytes or
// refuses them.
class TestFrameRules : public QObject
{
    Q_OBJECT

private slots:
    void readingRule_data();
    void readingRule();
    void writingRule_data();
    void writingRule();
    void checkedFrame_data();
    void checkedFrame();
    void refusedFrame_data();
    void refusedFrame();
};

void TestFrameRules::readingRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<int>("value");

    // Valid text is one to four hex digits in either case, read as a 16-bit two's-complement
    // number, so "7FFF" is the largest positive value and "8000" wraps to -32768.
    QTest::newRow("FF") << "FF" << true << 255;
    QTest::newRow("lower case ff") << "ff" << true << 255;
    QTest::newRow("zero-padded 00FF") << "00FF" << true << 255;
    QTest::newRow("10 is sixteen") << "10" << true << 16;
    QTest::newRow("mixed case 0aB") << "0aB" << true << 0xAB;
    QTest::newRow("single 0") << "0" << true << 0;
    QTest::newRow("7FFF largest") << "7FFF" << true << 32767;
    QTest::newRow("8000 smallest") << "8000" << true << -32768;
    QTest::newRow("FFFF is -1") << "FFFF" << true << -1;
    QTest::newRow("fffe is -2") << "fffe" << true << -2;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("G") << "G" << false << 0;
    QTest::newRow("blank inside") << "F F" << false << 0;
    QTest::newRow("leading blank") << " F" << false << 0;
    QTest::newRow("minus sign") << "-1" << false << 0;
    QTest::newRow("0x prefix") << "0x1" << false << 0;
    // "00001" is refused although its value is 1, because the limit is four characters, not the
    // size of the number.
    QTest::newRow("five digits") << "00001" << false << 0;
    QTest::newRow("full-width digit") << QString::fromUtf8("\xef\xbc\x91") << false << 0;
}

void TestFrameRules::readingRule()
{
    QFETCH(QString, text);
    QFETCH(bool, hasValue);
    QFETCH(int, value);
    // readFieldValue gives a result that is empty for refused text and otherwise holds a value
    // that converts to int.
    const auto read = readFieldValue(text);
    QCOMPARE(read.has_value(), hasValue);
    // The value is compared only when one was expected; refused rows carry 0 only to fill the
    // column.
    if (hasValue)
        QCOMPARE(int(*read), value);
}

void TestFrameRules::writingRule_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    // Written text is upper case without leading zeros, and a negative value comes out as its
    // four-digit 16-bit pattern, so -1 gives "FFFF".
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("1 without leading zero") << 1 << "1";
    QTest::newRow("10 upper case A") << 10 << "A";
    QTest::newRow("255") << 255 << "FF";
    QTest::newRow("256") << 256 << "100";
    QTest::newRow("32767") << 32767 << "7FFF";
    QTest::newRow("-1 as four digits") << -1 << "FFFF";
    QTest::newRow("-32768") << -32768 << "8000";
}

void TestFrameRules::writingRule()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(writeFieldValue(FieldValue(value)), text);
    // Each written text must read back to the same value, so the two rules stay inverse over the
    // tabled range.
    QCOMPARE(int(*readFieldValue(text)), value);
}

void TestFrameRules::checkedFrame_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QByteArray>("bytes");

    // The seventh byte is the sum of the six field values modulo 255. For "up at speed 20" the sum
    // is 255 + 1 + 8 + 32 = 296, and 296 - 255 = 41, which is 0x29.
    QTest::newRow("as at start, sum 255")
        << QStringList{"FF", "00", "00", "00", "00", "00"} << QByteArray::fromHex("ff000000000000");
    QTest::newRow("up at speed 20, checksum 29")
        << QStringList{"FF", "01", "00", "08", "00", "20"} << QByteArray::fromHex("ff010008002029");
    QTest::newRow("sum 511 is 1 modulo 255, not 256")
        << QStringList{"FF", "01", "00", "80", "7F", "00"} << QByteArray::fromHex("ff0100807f0001");
    QTest::newRow("largest checksum FE")
        << QStringList{"FF", "00", "00", "00", "00", "FE"} << QByteArray::fromHex("ff00000000fefe");
    QTest::newRow("sum 510 gives 0")
        << QStringList{"FF", "FF", "0", "0", "0", "0"} << QByteArray::fromHex("ffff0000000000");
    // Fields are read by the same rule as readFieldValue, so "0a" is 10 and "007F" is 127. The sum
    // 255 + 1 + 10 + 127 = 393 leaves 138, which is 0x8A.
    QTest::newRow("lower case and padded")
        << QStringList{"ff", "1", "0", "0a", "0", "007F"} << QByteArray::fromHex("ff01000a007f8a");
}

void TestFrameRules::checkedFrame()
{
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, bytes);
    std::array<QString, 6> head;
    // Each row gives exactly six texts, and they fill head in field order.
    std::copy(texts.begin(), texts.end(), head.begin());
    const auto checked = checkFrame(head);
    // checkFrame yields a variant that holds either the bytes to send or a FrameProblem.
    QVERIFY(std::holds_alternative<FrameBytes>(checked));
    const FrameBytes &frame = std::get<FrameBytes>(checked);
    // The frame is compared byte for byte against the hex written in the table.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size())), bytes);
}

void TestFrameRules::refusedFrame_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("named"); // label and text the message must name

    // Texts are in field order. The message names a field by its column label (Adr, C1, C2, D1 or
    // D2 for the second to sixth fields), followed by its text in quotes.
    QTest::newRow("empty C2") << QStringList{"FF", "1", "0", "", "0", "0"} << "C2 holds \"\"";
    QTest::newRow("not hex in Adr")
        << QStringList{"FF", "G1", "0", "8", "0", "0"} << "Adr holds \"G1\"";
    QTest::newRow("first bad field wins")
        << QStringList{"FF", "1", "x", "y", "0", "0"} << "C1 holds \"x\"";
    // D2 is also checked against the sum. "8000" reads as -32768 and makes the sum negative, while
    // "7FFF" with five FF fields gives 1275 + 32767 = 34042, which is past 32767.
    QTest::newRow("D2 negative makes a negative sum")
        << QStringList{"FF", "1", "0", "8", "0", "8000"} << "D2 holds \"8000\"";
    QTest::newRow("D2 past 32767 in the sum")
        << QStringList{"FF", "FF", "FF", "FF", "FF", "7FFF"} << "D2 holds \"7FFF\"";
    // "100" reads as 256, and the sum 255 + 1 + 8 + 256 = 520 would pass, so D2 is refused only
    // because it lies outside one byte.
    QTest::newRow("D2 above FF with a fine sum")
        << QStringList{"FF", "1", "0", "8", "0", "100"} << "D2 holds \"100\"";
    QTest::newRow("D2 FFFF") << QStringList{"FF", "1", "0", "8", "0", "FFFF"}
                             << "D2 holds \"FFFF\"";
}

void TestFrameRules::refusedFrame()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, named);
    std::array<QString, 6> head;
    std::copy(texts.begin(), texts.end(), head.begin());
    const auto checked = checkFrame(head);
    // A refused frame must come back as a FrameProblem and never as bytes.
    QVERIFY(std::holds_alternative<FrameProblem>(checked));
    const QString message = std::get<FrameProblem>(checked).message();
    QVERIFY2(message.contains(named), qPrintable(message));
    // Each refusal must also state that nothing was sent; the failure output prints the whole
    // message.
    QVERIFY2(message.contains("Nothing was sent"), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestFrameRules)
#include "tst_framerules.moc"
