// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QLineEdit>

#include <map>
#include <vector>

namespace zelo {

// A byte field: a small single-line box whose text is drawn black in the
// dialog font, at the dialog size wherever the box allows, its ink centred
// to the pixel. Each time the text changes, the field picks the face that
// keeps it whole: every hex text of one length shares a face, and only a
// text too wide for the dialog size (three or four digits, "WW") gets a
// narrower face, or failing that a smaller one. What a text came to is kept
// for every field of the same font and room, so a text seen before costs a
// look-up.
class ByteField : public QLineEdit
{
    Q_OBJECT

public:
    ByteField(const QColor &background, QWidget *parent);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitText();
    QRect textRoom() const;
    bool fits(const QFont &face, const QString &text, const QRect &room) const;
    std::vector<QFont> candidateFaces() const;
    QFont faceFor(const QString &text, const QRect &room);
    QRectF inkOf(const QFont &face, const QString &text) const;
    QRectF drawnInk(const QFont &face, const QString &text) const;
    QMargins centred(const QString &text, const QRect &room) const;
    QString fitKey() const;

    QFont m_dialogFont;
    QString m_fitKey;                // the dialog font as the fits of all fields are filed
    std::map<int, QFont> m_hexFaces; // by text length
};

} // namespace zelo
