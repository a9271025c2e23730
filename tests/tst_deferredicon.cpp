// SPDX-License-Identifier: MIT
// Icons made when first drawn: nothing is made before it is needed, it is
// made once, and what it shows is what the icon made at once would show.

#include "deferredicon.h"
#include "pictures.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

using namespace zelo;

class TestDeferredIcon : public QObject
{
    Q_OBJECT

private slots:
    // Each row is an operation on the icon and says whether that operation has to run the factory.
    void madeOnceWhenFirstNeeded_data();
    void madeOnceWhenFirstNeeded();
    void standardIconShowsWhatTheStyleDraws_data();
    void standardIconShowsWhatTheStyleDraws();
    void pictureIconHoldsBothSizes();
};

namespace {

using Ask = std::function<void(QIcon &)>;

// Converts to one fixed format so that pixmaps from different sources compare by pixel values
// alone.
QImage pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void TestDeferredIcon::madeOnceWhenFirstNeeded_data()
{
    QTest::addColumn<Ask>("ask");
    QTest::addColumn<bool>("makes");

    // Checking for null, listing sizes and copying must all work without building the icon. Only
    // operations that need its pixels or real size may build it.
    QTest::newRow("is it there") << Ask([](QIcon &icon) { QVERIFY(!icon.isNull()); }) << false;
    QTest::newRow("its sizes") << Ask([](QIcon &icon) {
        // The sizes come from the list given to deferredIcon, not from the built icon.
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    }) << false;
    QTest::newRow("a copy") << Ask([](QIcon &icon) { QIcon copy = icon; }) << false;
    QTest::newRow("a pixmap") << Ask([](QIcon &icon) { icon.pixmap(16).isNull(); }) << true;
    QTest::newRow("a size") << Ask([](QIcon &icon) { icon.actualSize(QSize(16, 16)); }) << true;
    QTest::newRow("drawn") << Ask([](QIcon &icon) {
        QImage image(16, 16, QImage::Format_ARGB32);
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
    }) << true;
}

void TestDeferredIcon::madeOnceWhenFirstNeeded()
{
    QFETCH(Ask, ask);
    QFETCH(bool, makes);
    int made = 0;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // The factory counts its calls. The 16×16 size is declared up front, so availableSizes can
    // answer without calling it.
    QIcon icon = deferredIcon(
        [&made, red] {
            ++made;
            return QIcon(red);
        },
        {QSize(16, 16)});

    ask(icon);
    QCOMPARE(made, makes ? 1 : 0);
    // A second use must not build the icon again.
    ask(icon);
    QCOMPARE(made, makes ? 1 : 0);
    // Asking for a pixmap forces a build if none has happened yet. After that, made is exactly 1
    // for every row, and the pixels are the red fill.
    QCOMPARE(pixels(icon.pixmap(16)), pixels(red));
    QCOMPARE(made, 1);
}

void TestDeferredIcon::standardIconShowsWhatTheStyleDraws_data()
{
    QTest::addColumn<QStyle::StandardPixmap>("standard");
    QTest::newRow("menu bar overflow") << QStyle::SP_ToolBarHorizontalExtensionButton;
    QTest::newRow("warning box") << QStyle::SP_MessageBoxWarning;
    QTest::newRow("question box") << QStyle::SP_MessageBoxQuestion;
}

void TestDeferredIcon::standardIconShowsWhatTheStyleDraws()
{
    QFETCH(QStyle::StandardPixmap, standard);
    // Two separate Fusion instances: one answers directly, the other sits inside
    // DeferredIconStyle. Both are asked with the same owner widget.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    DeferredIconStyle deferred(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget owner;
    for (int size : {16, 32}) {
        const QIcon expected = plain->standardIcon(standard, nullptr, &owner);
        const QIcon shown = deferred.standardIcon(standard, nullptr, &owner);
        QCOMPARE(pixels(shown.pixmap(size)), pixels(expected.pixmap(size)));
    }
}

// The pad's pictures as icons: both sizes, each pixel for pixel the picture.
void TestDeferredIcon::pictureIconHoldsBothSizes()
{
    const QIcon icon = pictureIcon(Picture::UpArrow);
    // Both sizes are listed, 32 first, without building the icon first.
    QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
    for (int size : {32, 16})
        QCOMPARE(pixels(icon.pixmap(size)),
                 pictureImage(Picture::UpArrow, size).convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(TestDeferredIcon)
#include "tst_deferredicon.moc"
