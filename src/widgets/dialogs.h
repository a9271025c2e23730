// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

class QFont;
class QWidget;

namespace zelo {

inline const QString kProgramTitle = QStringLiteral("ZELO");

// The modal boxes of the program. The handlers that ask the operator get
// one with their window, so a test can hand in its own answers.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // An application-modal box with an OK button only and no icon.
    virtual void messageBox(const QString &text, const QString &title = kProgramTitle) = 0;

    // A modal input box; the edited text when confirmed, nothing when cancelled.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText) = 0;
};

// The least width of a message box whose title bar shows `title` whole.
int messageBoxWidthForTitle(const QFont &font, const QString &title);

// The boxes as the operator sees them, over `window`.
class ModalDialogs : public Dialogs
{
public:
    explicit ModalDialogs(QWidget *window) : m_window(window) {}

    void messageBox(const QString &text, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override;

private:
    QWidget *m_window;
};

} // namespace zelo
