// SPDX-License-Identifier: MIT
#include "logbox.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QtMath>

#include <algorithm>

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

    // Text that ends in a line break makes the layout ask for the whole view
    // to be painted again, although only the lines from the last one on
    // change: the layout's requests wait while the text goes in, and the box
    // paints those lines and takes the new size of the document itself.
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const int firstChanged = document()->blockCount() - 1;
    {
        const QSignalBlocker quiet(layout);
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(toDocumentBreaks(text));
    }
    emit layout->documentSizeChanged(layout->documentSize());
    paintFrom(document()->findBlockByNumber(firstChanged));

    if (textCursor().anchor() != anchor || textCursor().position() != position) {
        QTextCursor restored(document());
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(restored);
    }
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}

// Paints the view again from the top of `block` down, if any of it shows.
void LogBox::paintFrom(const QTextBlock &block)
{
    const QRect view = viewport()->rect();
    const QTextBlock top = firstVisibleBlock();
    if (!block.isValid() || !top.isValid())
        return;
    // Blocks are at least a line high: one further down than the view has
    // lines stands below it.
    const int linesInView = view.height() / std::max(1, fontMetrics().lineSpacing()) + 1;
    if (block.blockNumber() > top.blockNumber() + linesInView)
        return;
    const int from = qFloor(blockBoundingGeometry(block).translated(contentOffset()).top());
    const QRect changed = QRect(view.left(), from, view.width(), view.bottom() - from + 1);
    if (!changed.intersected(view).isEmpty())
        viewport()->update(changed.intersected(view));
}

} // namespace zelo
