// SPDX-License-Identifier: MIT
#include "pictures.h"

#include <QGuiApplication>
#include <QTest>

using namespace zelo;

// Checks the icons that pictureImage draws: every picture at both sizes keeps to the listed
// palette with see-through corners, chosen pixels of the 32-pixel images have their motif's
// colour, and the stop sign's white letters form four runs inside red.
class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void paletteColoursOnATransparentGround_data();
    void paletteColoursOnATransparentGround();
    void motifs_data();
    void motifs();
    void stopSignSaysStop_data();
    void stopSignSaysStop();
};

namespace {

// The standard 16-colour palette.
const QList<QRgb> kStandardPalette{
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kLightGrey = 0xFFC0C0C0;
constexpr QRgb kDarkGrey = 0xFF808080;

// Shared rows for the palette test: each of the six pictures gets two rows, named by picture and
// size, 32 first, e.g. "trefoil 32" then "trefoil 16", twelve in all.
void addEveryPictureAtBothSizes()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<int>("size");
    const std::pair<const char *, Picture> pictures[]{
        {"trefoil", Picture::Trefoil},      {"stop sign", Picture::StopSign},
        {"left arrow", Picture::LeftArrow}, {"right arrow", Picture::RightArrow},
        {"up arrow", Picture::UpArrow},     {"down arrow", Picture::DownArrow},
    };
    for (const auto &[name, picture] : pictures) {
        for (int size : {32, 16})
            QTest::addRow("%s %d", name, size) << picture << size;
    }
}

} // namespace

// Reuses the shared rows, so a picture added to that list is checked here with no further change.
void TestPictures::paletteColoursOnATransparentGround_data()
{
    addEveryPictureAtBothSizes();
}

// No smoothing: every pixel is either fully transparent or a palette colour.
void TestPictures::paletteColoursOnATransparentGround()
{
    QFETCH(Picture, picture);
    QFETCH(int, size);
    const QImage image = pictureImage(picture, size);
    // The image must be square at the asked size, since the loops below index it by that size.
    QCOMPARE(image.size(), QSize(size, size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Fully transparent pixels are ground and are skipped whatever their colour bits; any
            // other pixel must equal a listed entry as a whole QRgb, alpha bits included, so a
            // half-transparent edge cannot pass.
            if (qAlpha(pixel) == 0)
                continue;
            QVERIFY2(kStandardPalette.contains(pixel),
                     qPrintable(QString("%1,%2 is %3").arg(x).arg(y).arg(pixel, 8, 16)));
        }
    }
    // All four corners must be see-through, e.g. 15,0, 0,15 and 15,15 besides 0,0 for size 16.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
}

// Points are given on the 32 by 32 image only; motifs() always draws that size.
void TestPictures::motifs_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QPoint>("at"); // on the 32 x 32 image
    QTest::addColumn<QRgb>("colour");

    QTest::newRow("trefoil disc") << Picture::Trefoil << QPoint(16, 2) << kBlack;
    QTest::newRow("trefoil blade up") << Picture::Trefoil << QPoint(16, 8) << kYellow;
    QTest::newRow("trefoil blade down-left") << Picture::Trefoil << QPoint(9, 21) << kYellow;
    QTest::newRow("trefoil blade down-right") << Picture::Trefoil << QPoint(23, 21) << kYellow;
    QTest::newRow("trefoil between blades") << Picture::Trefoil << QPoint(16, 24) << kBlack;
    QTest::newRow("stop sign edge") << Picture::StopSign << QPoint(1, 16) << kRed;
    // The left arrow is probed at four points; the other arrows only at their bases, which lie on
    // the side opposite to where each points.
    QTest::newRow("left arrow upper face") << Picture::LeftArrow << QPoint(16, 12) << kLightGrey;
    QTest::newRow("left arrow lower face") << Picture::LeftArrow << QPoint(16, 20) << kBlack;
    QTest::newRow("left arrow base") << Picture::LeftArrow << QPoint(27, 16) << kDarkGrey;
    QTest::newRow("left arrow tip") << Picture::LeftArrow << QPoint(4, 16) << kBlack;
    QTest::newRow("right arrow base") << Picture::RightArrow << QPoint(4, 16) << kDarkGrey;
    QTest::newRow("up arrow base") << Picture::UpArrow << QPoint(16, 27) << kDarkGrey;
    QTest::newRow("down arrow base") << Picture::DownArrow << QPoint(16, 4) << kDarkGrey;
}

void TestPictures::motifs()
{
    QFETCH(Picture, picture);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    // Both sides are wrapped in QColor so a failure prints readable colours; QColor built from a
    // QRgb ignores its alpha.
    QCOMPARE(QColor(pictureImage(picture, 32).pixel(at)), QColor(colour));
}

void TestPictures::stopSignSaysStop_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("letterHeight");
    QTest::newRow("32") << 32 << 7;
    QTest::newRow("16") << 16 << 5;
}

// White letters, in one line across the middle, with red all round them.
void TestPictures::stopSignSaysStop()
{
    QFETCH(int, size);
    QFETCH(int, letterHeight);
    const QImage image = pictureImage(Picture::StopSign, size);
    // letters grows to the bounding box of the pure white pixels; it starts null, and uniting a
    // null rect with another gives the other, so the first white pixel sets it.
    QRect letters;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (image.pixel(x, y) == kWhite)
                letters |= QRect(x, y, 1, 1);
        }
    }
    QCOMPARE(letters.height(), letterHeight);
    // Width must reach two thirds of the image in integer division: 21 pixels of 32, 10 of 16.
    QVERIFY(letters.width() >= size * 2 / 3);
    QVERIFY(qAbs(letters.center().y() - (size - 1) / 2.0) <= 1);
    // At least 1, so that the pixel one step left of the letters, read next, lies inside the
    // image.
    QVERIFY(letters.left() >= 1);
    QCOMPARE(image.pixel(letters.left() - 1, letters.center().y()), kRed);
    QCOMPARE(image.pixel(letters.center().x(), letters.top() - 1), kRed);
    QCOMPARE(image.pixel(letters.center().x(), letters.bottom() + 1), kRed);
    // Four letters: four runs of columns holding white, with gaps between.
    int runs = 0;
    // Counts runs of columns holding any white: a run starts where a white column follows one with
    // none, or the box's left edge; columns W W . W . W W . W give four runs.
    bool inLetter = false;
    for (int x = letters.left(); x <= letters.right(); ++x) {
        bool white = false;
        for (int y = letters.top(); y <= letters.bottom(); ++y)
            white = white || image.pixel(x, y) == kWhite;
        runs += white && !inLetter;
        inLetter = white;
    }
    QCOMPARE(runs, 4);
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
