// SPDX-License-Identifier: MIT
#include "endonsignals.h"

#include "endingrequest.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zelo {

namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may do next to nothing: it raises the ending request
// (which stops sends still queued) and writes one byte into a socket pair,
// and the event loop reads it and ends the program in peace.
int s_wakeUp[2] = {-1, -1};
std::function<void()> s_end;
QPointer<QSocketNotifier> s_notifier;

void onSignal(int)
{
    const int saved = errno;
    requestEnding();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_wakeUp[1], &byte, 1);
    errno = saved;
}

void takeSignals()
{
    char bytes[64];
    while (::read(s_wakeUp[0], bytes, sizeof bytes) > 0) {
    }
    if (s_end)
        s_end();
}

} // namespace

void endOnSignals(std::function<void()> end)
{
    s_end = std::move(end);
    if (s_wakeUp[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_wakeUp) != 0)
            return;
        struct sigaction action {
        };
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : kEndingSignals) {
            // A signal that came ignored stays ignored: `nohup zelo &` keeps
            // running when its terminal closes, and a job started in the
            // background of a script is not ended by Ctrl+C.
            struct sigaction inherited {
            };
            if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
                continue;
            ::sigaction(signal, &action, nullptr);
        }
    }
    if (!s_notifier) {
        s_notifier =
            new QSocketNotifier(s_wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(s_notifier, &QSocketNotifier::activated, s_notifier, &takeSignals);
    }
}

} // namespace zelo
