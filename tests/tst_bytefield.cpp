// SPDX-License-Identifier: MIT
// A byte field on its own: whatever the dialog font, it picks a face; a
// text shows the same glyphs at the same places whatever the field showed
// before; and its border shows the focus.

#include "bytefield.h"

#include <QApplication>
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
    void borderShowsTheFocus_data();
    void borderShowsTheFocus();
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

void TestByteField::borderShowsTheFocus_data()
{
    QTest::addColumn<QColor>("background");
    QTest::newRow("grey field") << QColor(0xE0, 0xE0, 0xE0);
    QTest::newRow("white field") << QColor(Qt::white);
}

// A one-pixel border, dark, in the highlight colour while the field has the
// focus; the field's own colour inside; and a disabled field keeps both
// colours and its black text.
void TestByteField::borderShowsTheFocus()
{
    QFETCH(QColor, background);
    QWidget window;
    auto *before = new QLineEdit(&window);
    before->setGeometry(0, 0, 48, 24);
    auto *field = new ByteField(background, &window);
    field->setGeometry(QRect(QPoint(0, 40), kFieldSize));
    field->setText(QStringLiteral("FF"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();

    const QPalette colours = field->palette();
    const QRgb dark = colours.color(QPalette::Active, QPalette::Dark).rgb();
    const QRgb highlight = colours.color(QPalette::Active, QPalette::Highlight).rgb();
    QVERIFY(dark != highlight);
    const auto check = [&](QRgb border) {
        const QImage image = shown(*field);
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        for (const QPoint edge : {QPoint(0, bottom / 2), QPoint(right, bottom / 2),
                                  QPoint(right / 2, 0), QPoint(right / 2, bottom)})
            QCOMPARE(image.pixel(edge), border);
        QCOMPARE(image.pixel(2, 2), background.rgb());
        int darkest = 255;
        for (int y = 1; y < bottom; ++y) {
            for (int x = 1; x < right; ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
        QVERIFY(darkest < 32);
    };

    check(dark);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), field);
    check(highlight);
    before->setFocus();
    field->setEnabled(false);
    check(dark);
}

QTEST_MAIN(TestByteField)
#include "tst_bytefield.moc"
