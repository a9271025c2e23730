// SPDX-License-Identifier: MIT
#include "signalwatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zelo::camsim {

namespace {

// One pipe for the whole program: a signal handler can reach nothing else.
int g_pipe[2] = {-1, -1};

// Runs inside the signal handler, so it does only a write and keeps errno unchanged for the
// interrupted code.
extern "C" void writeToPipe(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalWatcher::SignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    // The pipe is created once and shared by later watchers; if pipe2 fails, no notifier or
    // handlers are set up.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::drain);
    for (int signalNumber : signalNumbers) {
        struct sigaction action {
        };
        action.sa_handler = writeToPipe;
        sigemptyset(&action.sa_mask);
        // SA_RESTART resumes system calls interrupted by the signal instead of failing them with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void SignalWatcher::drain()
{
    unsigned char byte = 0;
    // The read end is nonblocking, so this drains every queued byte and stops once the pipe is
    // empty.
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit caught(int(byte));
}

} // namespace zelo::camsim
