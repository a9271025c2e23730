// SPDX-License-Identifier: MIT
#include "dialogs.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>

namespace zelo {

namespace {

// A title bar holds the window's icon and three buttons beside the title;
// this many lines of text in width leave them room at any density.
constexpr int kTitleBarButtonsInLines = 8;

} // namespace

int messageBoxWidthForTitle(const QFont &font, const QString &title)
{
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + kTitleBarButtonsInLines * metrics.height();
}

void ModalDialogs::messageBox(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, m_window);
    box.setWindowModality(Qt::ApplicationModal);
    // A short text makes a box so narrow that the window manager cuts its
    // title to "...": keep it wide enough to show the title.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(messageBoxWidthForTitle(box.font(), title), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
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
