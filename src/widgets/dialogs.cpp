// SPDX-License-Identifier: MIT
#include "dialogs.h"

#include <QInputDialog>
#include <QMessageBox>

namespace zelo {

void ModalDialogs::messageBox(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, m_window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

std::optional<QString> ModalDialogs::inputBox(const QString &prompt, const QString &title,
                                              const QString &defaultText)
{
    bool confirmed = false;
    const QString answer =
        QInputDialog::getText(m_window, title, prompt, QLineEdit::Normal, defaultText, &confirmed);
    if (!confirmed)
        return std::nullopt;
    return answer;
}

} // namespace zelo
