// SPDX-License-Identifier: MIT
// The virtual head's window at the widths it gets beside ZELO's: every text
// whole, none drawn over another.

#include "headframes.h"

#include "headcontroller.h"
#include "headmodel.h"
#include "headpicture.h"
#include "headview.h"
#include "ptylink.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

using zelo::camsim::HeadController;
using zelo::camsim::HeadModel;
using zelo::camsim::HeadPicture;
using zelo::camsim::HeadView;

namespace {

// Frames, each with the milliseconds that pass after it, that leave the head
// in each of the states whose texts differ most.
enum class State { Still, Turning, Zooming, ToPreset };

QList<std::pair<QByteArray, int>> stepsTo(State state)
{
    const QByteArray leftDown = frame(1, 0, 0x14, 0xFF, 0xFF); // at full speed
    switch (state) {
    case State::Still:
        return {};
    case State::Turning: // to the widest angles: 270.10° and -89.90°
        return {{leftDown, 899}};
    case State::Zooming:
        return {{frame(1, 0, 0x20), 100}};
    case State::ToPreset: // stored at the start, called from far away
        return {{frame(1, 0, 0x03, 0, 255), 0},
                {leftDown, 899},
                {frame(1, 0, 0x00), 0},
                {frame(1, 0, 0x07, 0, 255), 1}};
    }
    return {};
}

// Fails the running test where a caption's letters need more room than
// they were given, leave their panel, or meet another caption's.
void checkCaptions(const HeadPicture &picture)
{
    const QList<HeadPicture::Caption> &captions = picture.captions();
    QVERIFY(!captions.isEmpty());
    for (const HeadPicture::Caption &caption : captions) {
        const QFontMetricsF metrics(caption.font, &picture);
        const QByteArray where =
            caption.text.toUtf8() + " in a picture of width " + QByteArray::number(picture.width());
        QVERIFY2(metrics.horizontalAdvance(caption.text) <= caption.room.width(), where);
        QVERIFY2(metrics.height() <= caption.room.height() + 0.5, where);
        QVERIFY2(caption.panel.contains(caption.drawn), where);
        for (const HeadPicture::Caption &other : captions) {
            if (&other != &caption)
                QVERIFY2(!caption.drawn.intersects(other.drawn),
                         where + " meets " + other.text.toUtf8());
        }
    }
}

} // namespace

class TestHeadView : public QObject
{
    Q_OBJECT

private slots:
    void pictureCaptions_data();
    void pictureCaptions();
    void windowTexts_data();
    void windowTexts();
};

void TestHeadView::pictureCaptions_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<State>("state");
    // From the narrowest window scripts/beside-zelo gives up through the
    // switch from two above two to one row, to the whole window's width.
    for (int width : {294, 310, 330, 400, 480, 520, 560, 700, 940}) {
        for (int height : {0, 420}) {
            const QByteArray name = QByteArray::number(width) + "x" + QByteArray::number(height);
            QTest::newRow(name + " still") << width << height << State::Still;
            QTest::newRow(name + " turning") << width << height << State::Turning;
            QTest::newRow(name + " zooming") << width << height << State::Zooming;
            QTest::newRow(name + " to preset") << width << height << State::ToPreset;
        }
    }
}

void TestHeadView::pictureCaptions()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(State, state);
    HeadModel model;
    for (const auto &[bytes, milliseconds] : stepsTo(state)) {
        model.apply(frameBytes(bytes));
        model.advance(milliseconds);
    }
    QCOMPARE(model.isMoving(), state != State::Still);
    HeadPicture picture(model);
    // Height 0: the least the picture asks for.
    picture.resize(width, std::max(height, picture.minimumSizeHint().height()));
    picture.grab();
    checkCaptions(picture);
}

void TestHeadView::windowTexts_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<State>("state");
    // The narrowest scripts/beside-zelo gives at 96 dpi, the room beside ZELO
    // at 1280 pixels, the switch of the frames and counters, the whole width.
    for (int width : {320, 336, 350, 420, 520, 699, 700, 960}) {
        QTest::newRow(QByteArray::number(width) + " still") << width << State::Still;
        QTest::newRow(QByteArray::number(width) + " turning") << width << State::Turning;
        QTest::newRow(QByteArray::number(width) + " to preset") << width << State::ToPreset;
    }
}

void TestHeadView::windowTexts()
{
    QFETCH(int, width);
    QFETCH(State, state);
    HeadController controller(1);
    zelo::camsim::PtyLink link;
    for (const auto &step : stepsTo(state))
        controller.receive(step.first);
    HeadView view(controller, link, 1);
    view.resize(width, 860); // the height of the narrow window beside ZELO
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The window takes the width it is given: its layout needs no more.
    QCOMPARE(view.width(), width);
    QCOMPARE(view.height(), 860);

    auto *picture = view.findChild<HeadPicture *>();
    QVERIFY(picture);
    QVERIFY(picture->height() >= picture->minimumSizeHint().height());
    picture->grab();
    checkCaptions(*picture);
    // Every panel is drawn whole, the lens's bars with their scales too.
    QStringList texts;
    for (const HeadPicture::Caption &caption : picture->captions())
        texts << caption.text;
    for (const char *text : {"0", "180", "+90", "-90", "20×", "1×", "far", "near"})
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);

    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->wordWrap())
            continue;
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                     label->contentsRect().width(),
                 qPrintable(label->text()));
        for (const QWidget *sibling :
             label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (sibling != label && sibling->isVisible())
                QVERIFY2(!label->geometry().intersects(sibling->geometry()),
                         qPrintable(label->text() + " meets " + sibling->objectName()));
        }
    }
    for (const QGroupBox *box : view.findChildren<QGroupBox *>())
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) < box->width(),
                 qPrintable(box->title()));
}

QTEST_MAIN(TestHeadView)
#include "tst_headview.moc"
