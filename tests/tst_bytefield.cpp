// SPDX-License-Identifier: MIT
// A byte field on its own: whatever the dialog font, it picks a face; and a
// text shows the same glyphs at the same places whatever the field showed
// before.

#include "bytefield.h"

#include <QFontInfo>
#include <QTest>

using namespace zelo;

class TestByteField : public QObject
{
    Q_OBJECT

private slots:
    void smallDialogFontKeepsItsSize_data();
    void smallDialogFontKeepsItsSize();
    void textShowsAlikeWhateverCameBefore_data();
    void textShowsAlikeWhateverCameBefore();
};

namespace {

const QSize kFieldSize(48, 24);
// Two digits fit at the dialog size, three or four need a narrower face.
const QSize kNarrowField(26, 24);

QImage shown(QWidget &field)
{
    return field.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestByteField::smallDialogFontKeepsItsSize_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("text");

    for (int pixels : {2, 4, 5, 6}) {
        for (const char *text : {"FF", "WW", "1234"})
            QTest::addRow("%d px %s", pixels, text) << pixels << QString::fromLatin1(text);
    }
}

// Below the smallest face the field keeps the dialog font's own size, in a
// box wide enough for the text at that size.
void TestByteField::smallDialogFontKeepsItsSize()
{
    QFETCH(int, pixels);
    QFETCH(QString, text);

    QWidget dialog;
    QFont small = dialog.font();
    small.setPixelSize(pixels);
    dialog.setFont(small);
    ByteField field(Qt::white, &dialog);
    field.resize(kFieldSize);
    field.setText(text);

    QCOMPARE(field.text(), text);
    QCOMPARE(QFontInfo(field.font()).pixelSize(), QFontInfo(small).pixelSize());
}

void TestByteField::textShowsAlikeWhateverCameBefore_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("between");

    QTest::newRow("two digits after four") << "1D" << QStringList{"1234", "FFFF"};
    QTest::newRow("one digit after four") << "8" << QStringList{"1234", "0"};
    QTest::newRow("four digits after two") << "8888" << QStringList{"14", "100"};
    QTest::newRow("WW after digits") << "WW" << QStringList{"00", "FFF"};
}

// The field shows the text once fresh, then again after others: the same
// face, the same margins, the same pixels.
void TestByteField::textShowsAlikeWhateverCameBefore()
{
    QFETCH(QString, text);
    QFETCH(QStringList, between);

    ByteField field(Qt::white, nullptr);
    field.resize(kNarrowField);
    field.setText(text);
    const QFont face = field.font();
    const QMargins margins = field.textMargins();
    const QImage first = shown(field);

    bool otherFace = false;
    for (const QString &other : between) {
        field.setText(other);
        otherFace = otherFace || field.font() != face;
    }
    QVERIFY(otherFace);
    field.setText(text);

    QCOMPARE(field.font(), face);
    QCOMPARE(field.textMargins(), margins);
    QCOMPARE(shown(field), first);
}

QTEST_MAIN(TestByteField)
#include "tst_bytefield.moc"
