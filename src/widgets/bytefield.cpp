// SPDX-License-Identifier: MIT
#include "bytefield.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace zelo {

namespace {

constexpr int kStretches[] = {100, 87, 75, 62, 50};
constexpr int kSmallestPixels = 6;
// The border's width; the text keeps inside it.
constexpr int kBorder = 1;
// Kept free around the digits inside the border.
constexpr int kAir = 1;
// What a glyph's drawn pixels may stand out of its outline's box, each side.
constexpr qreal kEdgePixel = 1;
// QLineEdit keeps this beside its text on the left and right.
constexpr int kInnerMargin = 2;
constexpr int kRememberedInks = 4096;
constexpr int kRememberedFits = 4096;

// What fitting a text to the room came to.
struct Fit {
    QFont face;
    QMargins margins;
};

// Where a fit is filed: everything the face and margins of a text depend on.
struct FitKey {
    QString font;
    QSize room;
    qreal ratio;
    QString text;

    bool operator==(const FitKey &) const = default;
};

size_t qHash(const FitKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.room.width(), key.room.height(), key.ratio, key.text);
}

// The fits of all fields; the fields of one window share font and room.
QHash<FitKey, Fit> &knownFits()
{
    static QHash<FitKey, Fit> fits;
    return fits;
}

// The inks of all fields, by face, density and text: each of the seven
// fields of a window measures the same digits in the same faces.
QHash<QString, QRectF> &knownInks()
{
    static QHash<QString, QRectF> inks;
    return inks;
}

} // namespace

ByteField::ByteField(const QColor &background, QWidget *parent)
    : QLineEdit(parent), m_dialogFont(font()), m_fitKey(fitKey())
{
    setAlignment(Qt::AlignCenter);
    // A flat box inside a one-pixel border of our own, which paintEvent draws.
    setFrame(false);
    setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    connect(this, &QLineEdit::textChanged, this, &ByteField::fitText);
}

void ByteField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setClipRegion(QRegion(rect()) - contentsRect());
    painter.fillRect(rect(), palette().color(QPalette::Active,
                                             hasFocus() ? QPalette::Highlight : QPalette::Dark));
}

void ByteField::resizeEvent(QResizeEvent *event)
{
    m_hexFaces.clear();
    fitText();
    QLineEdit::resizeEvent(event);
}

bool ByteField::event(QEvent *event)
{
    // On a screen of another density the glyphs are drawn anew: measure again.
    if (event->type() == QEvent::ScreenChangeInternal) {
        m_hexFaces.clear();
        knownInks().clear();
        knownFits().clear();
        m_fitKey = fitKey();
        fitText();
    }
    return QLineEdit::event(event);
}

// The box inside the border, where the text may stand.
QRect ByteField::textRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

bool ByteField::fits(const QFont &face, const QString &text, const QRect &room) const
{
    const QSizeF space(room.width() - 2 * kAir, room.height() - 2 * kAir);
    // Every dark pixel touches the outlines' box, so the ink is at most a
    // pixel wider on either side: a box that fits with that to spare needs
    // no drawing. That settles most texts at the dialog size.
    const QRectF outline = QFontMetricsF(face).tightBoundingRect(text);
    if (outline.width() + 2 * kEdgePixel <= space.width() &&
        outline.height() + 2 * kEdgePixel <= space.height())
        return true;
    const QRectF ink = inkOf(face, text);
    return ink.width() <= space.width() && ink.height() <= space.height();
}

// The faces to try, best first: the full height first, narrowed before it
// shrinks.
std::vector<QFont> ByteField::candidateFaces() const
{
    std::vector<QFont> faces;
    // A dialog font smaller than the smallest face still gives its own size.
    const int largest = std::max(1, QFontInfo(m_dialogFont).pixelSize());
    for (int pixels = largest; pixels >= std::min(kSmallestPixels, largest); --pixels) {
        for (int stretch : kStretches) {
            QFont face = m_dialogFont;
            face.setPixelSize(pixels);
            // At full width the dialog font's own stretch is kept: at its
            // own size that is the face the window has loaded already.
            if (stretch != 100 || m_dialogFont.stretch() != QFont::AnyStretch)
                face.setStretch(stretch);
            faces.push_back(face);
        }
    }
    return faces;
}

QFont ByteField::faceFor(const QString &text, const QRect &room)
{
    const int length = std::max<int>(2, text.size());
    const std::vector<QFont> faces = candidateFaces();
    auto first = faces.begin();
    // Every hex text of one length shares a face, so the digits do not
    // change size as the value changes.
    auto hex = m_hexFaces.find(length);
    if (hex == m_hexFaces.end()) {
        first = std::find_if(faces.begin(), faces.end(), [&](const QFont &face) {
            const QString digits = QStringLiteral("0123456789ABCDEF");
            return std::all_of(digits.begin(), digits.end(), [&](QChar digit) {
                return fits(face, QString(length, digit), room);
            });
        });
        if (first == faces.end())
            return faces.back();
        hex = m_hexFaces.emplace(length, *first).first;
    } else {
        first = std::find(faces.begin(), faces.end(), hex->second);
    }
    const auto found =
        std::find_if(first, faces.end(), [&](const QFont &face) { return fits(face, text, room); });
    return found == faces.end() ? faces.back() : *found;
}

QRectF ByteField::inkOf(const QFont &face, const QString &text) const
{
    // The fields see few texts again and again: each is drawn once per face.
    const QString key = face.key() + QLatin1Char('\n') + QString::number(devicePixelRatioF()) +
                        QLatin1Char('\n') + text;
    auto &inks = knownInks();
    if (const auto known = inks.constFind(key); known != inks.cend())
        return *known;
    if (inks.size() > kRememberedInks)
        inks.clear();
    const QRectF ink = drawnInk(face, text);
    inks.insert(key, ink);
    return ink;
}

// The text's ink as the screen shows it, in pixels from its origin on the
// baseline: drawn once at the screen's density, counting the pixels that
// are dark at least half. Font metrics count the pale edge pixels of the
// smoothing too, which puts a narrow digit a pixel off centre.
QRectF ByteField::drawnInk(const QFont &face, const QString &text) const
{
    const qreal ratio = devicePixelRatioF();
    const QFontMetrics metrics(face);
    const int pad = metrics.height();
    const QSize size(metrics.horizontalAdvance(text) + 2 * pad, 3 * pad);
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(face);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(pad, 2 * pad), text);
    painter.end();

    // Read a line at a time, from each end: pixel() for each pixel cost more
    // than drawing the text, and the fields measure texts before the window
    // shows.
    const int width = image.width();
    const int height = image.height();
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const auto isDark = [line](int x) {
            return qGray(line[x]) < 128;
        };
        int first = 0;
        while (first < width && !isDark(first))
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (!isDark(last))
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    const QRect dark(QPoint(left, top), QPoint(right, bottom));
    if (dark.isEmpty())
        return QFontMetricsF(face).tightBoundingRect(text);
    return QRectF(QPointF(dark.topLeft()) / ratio - QPointF(pad, 2 * pad),
                  QSizeF(dark.size()) / ratio);
}

// QLineEdit centres the advance of the text in a line as tall as the font
// and sets its baseline by the font's ascent, which leaves the digits off
// centre; the text margins move them so their ink is centred in the room.
QMargins ByteField::centred(const QString &text, const QRect &room) const
{
    const QFontMetrics metrics(font());
    const QFontMetricsF exact(font());
    const QRectF ink = inkOf(font(), text);
    // Where the text's origin and baseline must stand for its ink to be
    // centred, counted from the room's top-left corner.
    const qreal origin = room.width() / 2.0 - ink.center().x();
    const qreal baseline = room.height() / 2.0 - ink.center().y();

    // The line exactly as wide as the text, so QLineEdit does not scroll it.
    const int widthUsed = qRound(exact.horizontalAdvance(text)) + 1;
    const int left = qRound(origin) - kInnerMargin;
    const int right = room.width() - 2 * kInnerMargin - widthUsed - left;
    // QLineEdit puts the baseline at its line's top plus the ascent, and
    // moves it by what the rounding of the ascent left over.
    const int lineHeight = std::max(metrics.boundingRect(text).height(), metrics.height());
    const qreal leftOver = exact.ascent() - qRound(exact.ascent());
    const int top =
        qRound(baseline - metrics.ascent() - leftOver) - (room.height() - lineHeight + 1) / 2;
    return QMargins(left, top, right, -top);
}

QString ByteField::fitKey() const
{
    return m_dialogFont.key() + QLatin1Char('\n') +
           QString::number(QFontInfo(m_dialogFont).pixelSize());
}

void ByteField::fitText()
{
    const QRect room = textRoom();
    if (room.isEmpty())
        return;
    const QString shown = text();
    auto &fits = knownFits();
    const FitKey key{m_fitKey, room.size(), devicePixelRatioF(), shown};
    auto known = fits.constFind(key);
    if (known == fits.cend()) {
        if (fits.size() > kRememberedFits)
            fits.clear();
        const QFont face = faceFor(shown, room);
        if (face != font())
            setFont(face);
        known = fits.insert(key, {face, centred(shown, room)});
    }
    if (known->face != font())
        setFont(known->face);
    setTextMargins(known->margins);
}

} // namespace zelo
