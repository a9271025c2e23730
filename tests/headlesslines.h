// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

// The next JSON line of a headless virtual camera head whose event is
// `event`, skipping the others; an empty object when none came in time.
inline QJsonObject nextEvent(QProcess &process, const QString &event, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        while (process.canReadLine()) {
            const QJsonObject line = QJsonDocument::fromJson(process.readLine()).object();
            if (line.value("event").toString() == event)
                return line;
        }
        process.waitForReadyRead(100);
    }
    return {};
}
