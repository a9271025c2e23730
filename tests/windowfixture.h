// SPDX-License-Identifier: MIT
#pragma once

#include "pseudoterminal.h"

#include "dialogs.h"
#include "haupt.h"

#include <QStringList>

#include <deque>

// A line so fast that its pace plays no part in a test.
inline const QString kFastLine = QStringLiteral("4000000,n,8,1");

// Answers the program's boxes instead of a person: records every message
// box, and answers input boxes from a queue (nothing queued: cancelled).
class BoxAnswers : public zelo::Dialogs
{
public:
    struct Message {
        QString text;
        QString title;
    };
    struct Input {
        QString prompt;
        QString title;
        QString defaultText;
    };

    void messageBox(const QString &text, const QString &title) override
    {
        messages.push_back({text, title});
    }

    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        inputs.push_back({prompt, title, defaultText});
        if (answers.empty())
            return std::nullopt;
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Message> messages;
    std::vector<Input> inputs;
    std::deque<std::optional<QString>> answers; // nullopt: cancel
};

// A main window as start-up leaves it, with a pseudo-terminal bound as COM 1
// and the boxes answered. "End" only counts, it does not end the test.
class WindowFixture
{
public:
    WindowFixture()
        : window(
              [this] {
                  ++endRequests;
                  portOpenAtEnd = window.ui.MSComm1->PortOpen();
              },
              &boxes)
    {
        window.Form_Load();
    }

    // Opens COM 1 on the fixture's pseudo-terminal with `settings`.
    bool openPort(const QString &settings = QString())
    {
        if (!line.bindAs(1))
            return false;
        if (!settings.isEmpty() && !window.ui.MSComm1->setSettings(settings).ok())
            return false;
        window.portCommands().MENUE_OPEN_Click();
        return window.ui.MSComm1->PortOpen();
    }

    QStringList fieldTexts() const
    {
        QStringList texts;
        for (auto *field : window.ui.Text_B0)
            texts << field->text();
        return texts;
    }

    void setFieldTexts(const QStringList &texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            window.ui.Text_B0[i]->setText(texts[i]);
    }

    TemporaryConfigHome home;
    PseudoTerminal line;
    BoxAnswers boxes;
    int endRequests = 0;
    bool portOpenAtEnd = false;
    zelo::HAUPT window;
};
