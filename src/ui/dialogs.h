// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Every modal box of the program goes through here, so tests can answer the
// boxes without a display.
namespace zelo {

inline const QString kProgramTitle = QStringLiteral("ZELO");

class Dialogs
{
public:
    // An application-modal box with an OK button only and no icon.
    static void messageBox(QWidget *parent, const QString &text,
                           const QString &title = kProgramTitle);

    // A modal input box; the edited text when confirmed, nothing when cancelled.
    static std::optional<QString> inputBox(QWidget *parent, const QString &prompt,
                                           const QString &title, const QString &defaultText);

    // Test seam: while set, boxes are not shown; these answer them instead.
    using MessageHandler = std::function<void(const QString &text, const QString &title)>;
    using InputHandler = std::function<std::optional<QString>(
        const QString &prompt, const QString &title, const QString &defaultText)>;
    static void answerMessagesWith(MessageHandler handler);
    static void answerInputsWith(InputHandler handler);
};

} // namespace zelo
