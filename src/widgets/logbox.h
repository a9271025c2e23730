// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>

namespace zelo {

// The log box `Text1`: a multi-line text box that the program only ever
// extends at its end. Appending touches the end of the document alone, so
// one more line costs the same however long the log has grown; the
// operator's caret and view stay where they are.
class LogBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LogBox(QWidget *parent = nullptr);

    // Line breaks are CR LF in both directions.
    QString text() const;
    void setText(const QString &text);
    void append(const QString &text);

private:
    void paintFrom(const QTextBlock &block);
};

} // namespace zelo
