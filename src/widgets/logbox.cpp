// SPDX-License-Identifier: MIT
#include "logbox.h"

#include <QScrollBar>
#include <QTextBlock>

namespace zelo {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

QString toDocumentBreaks(QString text)
{
    return text.replace(kLineBreak, QStringLiteral("\n"));
}

} // namespace

LogBox::LogBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab walks the keyboard order on; a log line never holds a tab.
    setTabChangesFocus(true);
    // The log grows for the whole run; an undo history would double it.
    document()->setUndoRedoEnabled(false);
}

QString LogBox::text() const
{
    return toPlainText().replace(QLatin1Char('\n'), kLineBreak);
}

void LogBox::setText(const QString &text)
{
    setPlainText(toDocumentBreaks(text));
}

void LogBox::append(const QString &text)
{
    const QTextCursor caret = textCursor();
    const int anchor = caret.anchor();
    const int position = caret.position();
    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();

    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(toDocumentBreaks(text));

    if (textCursor().anchor() != anchor || textCursor().position() != position) {
        QTextCursor restored(document());
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(restored);
    }
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}

} // namespace zelo
