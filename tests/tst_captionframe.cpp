// SPDX-License-Identifier: MIT
// A frame of the main window with and without its caption: the caption
// changes nothing outside its own room, and the border never runs through
// its text.

#include "captionframe.h"

#include <QTest>

using namespace zelo;

class TestCaptionFrame : public QObject
{
    Q_OBJECT

private slots:
    void captionLeavesTheBorderWhereItWas_data();
    void captionLeavesTheBorderWhereItWas();
};

namespace {

const QSize kFrameSize(220, 90);
// A border colour no grey of the text's smoothing can match.
const QColor kBorder(0, 255, 0);
// From the frame's left edge to where a caption's room may begin.
constexpr int kCaptionLeft = 6;

QImage shown(const QString &caption)
{
    QWidget window;
    auto *frame = new CaptionFrame(caption, &window);
    QPalette colours = frame->palette();
    colours.setColor(QPalette::Mid, kBorder);
    frame->setPalette(colours);
    frame->resize(kFrameSize);
    window.resize(kFrameSize);
    return frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first row, from the top, that holds the border's colour at column x.
int edgeRow(const QImage &image, int x, QRgb border)
{
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == border)
            return y;
    }
    return -1;
}

} // namespace

void TestCaptionFrame::captionLeavesTheBorderWhereItWas_data()
{
    QTest::addColumn<QString>("caption");
    // The pad's caption changes with every press; the others stay.
    for (const char *caption : {"3", "12", "Speed", "reight", "WWWWWWWW"})
        QTest::newRow(caption) << QString::fromLatin1(caption);
}

void TestCaptionFrame::captionLeavesTheBorderWhereItWas()
{
    QFETCH(QString, caption);
    const QImage empty = shown(QString());
    const QImage captioned = shown(caption);
    QCOMPARE(captioned.size(), empty.size());
    const QRgb border = kBorder.rgb();
    const int lineHeight = QWidget().fontMetrics().height();

    // The empty frame has a whole border; its top edge is the same row at
    // both ends.
    const int edge = edgeRow(empty, empty.width() / 2, border);
    QVERIFY(edge > 0);
    QCOMPARE(edgeRow(empty, empty.width() - 10, border), edge);

    // The caption changes only its own room at the top left.
    const QRect room(kCaptionLeft, 0, empty.width() - kCaptionLeft, lineHeight);
    int inkLeft = empty.width();
    int inkRight = -1;
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x) {
            if (captioned.pixel(x, y) == empty.pixel(x, y))
                continue;
            QVERIFY2(room.contains(x, y), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            if (qGray(captioned.pixel(x, y)) < 128) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    }
    QVERIFY2(inkRight >= inkLeft, "no caption drawn");

    // Under the text the border is broken, with air on either side; beyond
    // it the border runs on.
    for (int x = inkLeft - 1; x <= inkRight + 1; ++x)
        QVERIFY2(captioned.pixel(x, edge) != border, qPrintable(QString::number(x)));
    QCOMPARE(captioned.pixel(captioned.width() - 10, edge), border);
}

QTEST_MAIN(TestCaptionFrame)
#include "tst_captionframe.moc"
