// SPDX-License-Identifier: MIT
#include "dialogs.h"

#include <QInputDialog>
#include <QMessageBox>

namespace zelo {

namespace {

// Function-local statics, made on first use; an empty std::function means no handler is set and
// the real boxes are shown.
Dialogs::MessageHandler &messageHandler()
{
    static Dialogs::MessageHandler handler;
    return handler;
}

Dialogs::InputHandler &inputHandler()
{
    static Dialogs::InputHandler handler;
    return handler;
}

} // namespace

void Dialogs::messageBox(QWidget *parent, const QString &text, const QString &title)
{
    // While a handler is set no widget is built, so tests run without a display.
    if (messageHandler()) {
        messageHandler()(text, title);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    // Application-modal: exec() returns only when the box is closed, and input to every other
    // window is refused until then.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

std::optional<QString> Dialogs::inputBox(QWidget *parent, const QString &prompt,
                                         const QString &title, const QString &defaultText)
{
    if (inputHandler())
        return inputHandler()(prompt, title, defaultText);
    bool confirmed = false;
    const QString answer =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &confirmed);
    // Cancel gives nullopt, while a confirmed empty text gives an empty string, so callers can
    // tell the two apart.
    if (!confirmed)
        return std::nullopt;
    return answer;
}

void Dialogs::answerMessagesWith(MessageHandler handler)
{
    // Passing an empty handler turns the real boxes back on.
    messageHandler() = std::move(handler);
}

void Dialogs::answerInputsWith(InputHandler handler)
{
    inputHandler() = std::move(handler);
}

} // namespace zelo
