// SPDX-License-Identifier: MIT
#include "lineeditaccessible.h"

#include "accessiblefactory.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace zelo {

namespace {

// A single-line text box: its text is one line and one run of attributes.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    // The role is EditableText even for a read-only box; state() tells the two apart.
    explicit LineEditAccessible(QLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {}

    QString text(QAccessible::Text t) const override
    {
        // The value is what the box shows, so a password box reports stars and a no-echo box
        // reports nothing.
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // A value written through the interface replaces the whole text unless the box is
        // read-only.
        if (!edit()->isReadOnly())
            edit()->setText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (edit()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        // Password, NoEcho and PasswordEchoOnEdit all count as a password box.
        if (edit()->echoMode() != QLineEdit::Normal)
            state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Selection and caret.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection; any other index, or no selected text, gives the
        // range 0 to 0.
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // QLineEdit takes a start and a length: start 2 and end 5 select 3 characters.
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }

    // The text.
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shown();
        // Offsets are clamped to the shown text, and the end is never before the start: for "abc",
        // -1 to 10 gives "abc", and 2 to 1 gives an empty string.
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }

    // A line, a paragraph or the whole text is all of it; characters, words
    // and sentences as Qt finds them.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        // Only line, paragraph and no-boundary queries are answered here; the others go to Qt's
        // base implementation.
        if (!isWholeLine(boundaryType))
            return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset,
                                                              endOffset);
        *startOffset = *endOffset = -1;
        return {};
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        if (!isWholeLine(boundaryType))
            return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset,
                                                             endOffset);
        *startOffset = *endOffset = -1;
        return {};
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        if (!isWholeLine(boundaryType))
            return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset,
                                                          endOffset);
        // For "abcd", any offset from 0 to 4 gives the run 0 to 4 and the whole text; offset 5
        // gives -1, -1 and nothing.
        if (!wholeRun(offset, startOffset, endOffset))
            return {};
        return shown();
    }

    // No character differs from another: one run, with no attributes of its own.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // The run is still written through the pointers; the empty string means no attributes.
        wholeRun(offset, startOffset, endOffset);
        return {};
    }

    // Where the characters stand, measured from the caret, which Qt places.
    QRect characterRect(int offset) const override
    {
        const QString all = shown();
        // An offset past the last character has no rectangle. With NoEcho the shown text is empty,
        // so no offset gets one.
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int caretAt = edit()->cursorPosition();
        // The shown text is measured, stars included. With the caret at 3 and offset 1, x moves
        // left by the advance of "abc" less that of "a", the width of the second and third
        // characters.
        const int x = caret.x() + metrics.horizontalAdvance(all.left(offset)) -
                      metrics.horizontalAdvance(all.left(caretAt));
        const QRect local(x, caret.y(), metrics.horizontalAdvance(all.at(offset)), caret.height());
        // The rectangle is in widget coordinates until here, and the interface reports screen
        // coordinates.
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        // The point is in screen coordinates, as characterRect gives them. Each character is tried
        // in turn, and -1 means none holds the point.
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // Moving the caret to the end and then to the start makes QLineEdit scroll the end into
        // view and then the start, and leaves the caret at startIndex.
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }

    // Editing, as typing would; a read-only box stays as it is.
    void deleteText(int startOffset, int endOffset) override
    {
        // Deleting and inserting both go through replaceText, so the read-only check and the
        // clamping apply to all three.
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (edit()->isReadOnly())
            return;
        // Offsets are taken on the real text, not on shown(), so in a password box they count the
        // hidden characters.
        QString all = edit()->text();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        edit()->setText(all.replace(startOffset, endOffset - startOffset, text));
        // The caret goes after the new text: replacing 1 to 3 of "abcd" with "XY" gives "aXYd"
        // with the caret at 3.
        edit()->setCursorPosition(startOffset + int(text.size()));
    }

private:
    // The factory makes this interface only for a QLineEdit, so the cast holds.
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }

    // What the box shows: its text, or a star for each character of a
    // password, or nothing where it echoes nothing.
    QString shown() const
    {
        switch (edit()->echoMode()) {
        case QLineEdit::Normal:
            return edit()->text();
        case QLineEdit::NoEcho:
            return {};
        default:
            // Password and PasswordEchoOnEdit both give one star per character, whatever the box
            // draws.
            return QString(edit()->text().size(), QLatin1Char('*'));
        }
    }

    static bool isWholeLine(QAccessible::TextBoundaryType boundaryType)
    {
        // NoBoundary also stands for the whole text.
        return boundaryType == QAccessible::LineBoundary ||
               boundaryType == QAccessible::ParagraphBoundary ||
               boundaryType == QAccessible::NoBoundary;
    }

    // The whole text, for any offset in it or just after it.
    bool wholeRun(int offset, int *startOffset, int *endOffset) const
    {
        const int count = characterCount();
        // An offset equal to the count is allowed, because the caret after the last character
        // still lies in the run.
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return false;
        }
        *startOffset = 0;
        *endOffset = count;
        return true;
    }
};

QAccessibleInterface *lineEditFactory(const QString &className, QObject *object)
{
    // Asked for the object's own class first: a byte field is answered
    // before Qt's interface for its base class is looked for.
    auto *edit = qobject_cast<QLineEdit *>(object);
    if (edit && className == QLatin1String(object->metaObject()->className()))
        return new LineEditAccessible(edit);
    return nullptr;
}

} // namespace

void installLineEditAccessibility()
{
    installFactoryOnce(lineEditFactory);
}

} // namespace zelo
