// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace zelo::camsim {

// Turns the given Unix signals into a Qt signal, so that SIGINT or SIGTERM
// end the event loop normally and every destructor gets to run. The handler
// only writes the signal number into a pipe that the event loop watches.
class SignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);

signals:
    void caught(int signalNumber);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace zelo::camsim
