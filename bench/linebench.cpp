// SPDX-License-Identifier: MIT
// The line's endings and a driver that over-reports, each on a
// pseudo-terminal: how long an idle line takes to close after its far end
// went away (the port's own watch; also while a notice holds the status
// clock back, and for a serial device server that ends), how long closing a
// stalled line takes, and how long a click takes on a line whose driver
// answers 10,240 queued bytes (as cdc-acm does while a transfer is busy),
// fed in through the line clock's source.

#include "fakeline.h"
#include "pseudoterminal.h"
#include "serialserver.h"

#include "haupt.h"
#include "lineclock.h"
#include "serialcontrol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// How an idle line's far end goes away: the terminal hangs up, or the
// serial device server serving it ends.
enum class Ending { HangUp, HangUpDuringNotice, ServerEnds };

// The far end of an open port goes away at a random moment of the clock's
// second; the window runs its event loop until the port reads closed. During
// a notice, the status clock's next tick is three seconds away.
void measureIdleEnding(Ending ending)
{
    constexpr int kRounds = 8;
    std::mt19937 random(19);
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        TemporaryConfigHome home;
        PseudoTerminal line;
        std::optional<SerialServer> server;
        if (ending == Ending::ServerEnds) {
            server.emplace(line.devicePath());
            if (!server->start() || !server->bindAs(1))
                return;
        } else if (!line.bindAs(1)) {
            return;
        }
        zelo::HAUPT window([] {});
        window.Form_Load();
        window.portCommands().MENUE_OPEN_Click();
        if (ending == Ending::HangUpDuringNotice)
            window.statusClock().holdNotice(QStringLiteral("immer zuerst Port öffnen"));
        if (!window.ui.MSComm1->PortOpen())
            return;
        const auto settle = Clock::now() + std::chrono::milliseconds(random() % 1000);
        while (Clock::now() < settle)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        const auto start = Clock::now();
        if (server)
            server->signal(SIGKILL);
        else
            line.hangUp();
        while (window.ui.MSComm1->PortOpen() && msSince(start) < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        times.push_back(msSince(start));
    }
    std::sort(times.begin(), times.end());
    const char *what[] = {"idle hang-up", "idle hang-up during a notice",
                          "serial device server ended while idle"};
    std::printf("%s to closed port, %d rounds: min %.0f, median %.0f, max %.0f ms "
                "(goal: at most 200 ms)\n",
                what[int(ending)], kRounds, times.front(), times[times.size() / 2], times.back());
}

// Nobody reads: the driver's buffer is full. A click's byte waits out the
// stall bound, the port closes; and "close" on such a line.
void measureStalledClose()
{
    {
        TemporaryConfigHome home;
        PseudoTerminal line;
        if (!line.bindAs(1) || line.fillDriverBuffer() <= 0)
            return;
        zelo::SerialControl port;
        if (!port.setPortOpen(true).ok())
            return;
        port.beginFrame();
        const auto start = Clock::now();
        const zelo::SerialResult written = port.setOutput(QStringLiteral("A"));
        std::printf("stalled line (buffer full, far end not reading): the byte was %s and the "
                    "port %s after %.0f ms (stall bound %lld ms)\n",
                    written.ok() ? "taken" : "refused", port.PortOpen() ? "open" : "closed",
                    msSince(start), (long long)zelo::kWriteWait.count());
    }
    {
        TemporaryConfigHome home;
        PseudoTerminal line;
        if (!line.bindAs(1) || line.fillDriverBuffer() <= 0)
            return;
        zelo::SerialControl port;
        if (!port.setPortOpen(true).ok())
            return;
        const auto start = Clock::now();
        zelo::ignoreRefusal(port.setPortOpen(false));
        std::printf("\"close\" on that full line: %.1f ms\n", msSince(start));
    }
    for (int reported : {0, 10240}) {
        TemporaryConfigHome home;
        PseudoTerminal line;
        OverReportingDriver driver(reported);
        zelo::SerialControl port(driver);
        if (!line.bindAs(1) || !port.setPortOpen(true).ok())
            return;
        port.beginFrame();
        for (char byte : QByteArray::fromHex("ff010008002029"))
            zelo::ignoreRefusal(port.setOutput(QString(QChar(uchar(byte)))));
        const auto start = Clock::now();
        zelo::ignoreRefusal(port.setPortOpen(false));
        std::printf("\"close\" right after a frame at 2400 baud, driver reporting %s: %.0f ms "
                    "(bound: the frame's 29 ms on the wire and %lld ms)\n",
                    reported == 0 ? "nothing queued" : "10,240 queued bytes that never fall",
                    msSince(start), (long long)zelo::kWriteWait.count());
    }
}

// A click's port work (a frame's seven bytes) at 2400 baud while the driver
// answers 10,240 queued bytes; the far end reads.
void measureOverReportingDriver()
{
    TemporaryConfigHome home;
    PseudoTerminal line;
    OverReportingDriver driver(10240);
    zelo::SerialControl port(driver);
    if (!line.bindAs(1) || !port.setPortOpen(true).ok())
        return;
    const QByteArray frame = QByteArray::fromHex("ff010008002029");
    auto click = [&] {
        port.beginFrame();
        for (char byte : frame)
            zelo::ignoreRefusal(port.setOutput(QString(QChar(uchar(byte)))));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = Clock::now();
    click();
    const double first = msSince(start);
    start = Clock::now();
    click();
    const double second = msSince(start);
    start = Clock::now();
    for (int i = 0; i < 10; ++i)
        click();
    const double burst = msSince(start);
    line.drain(500);
    std::printf("driver reporting 10,240 queued bytes, 2400 baud: a click on an idle line "
                "%.2f ms, the next at once %.1f ms (a frame on the wire: 29.2 ms), 10 more "
                "%.0f ms (the wire: 292 ms)\n",
                first, second, burst);
}

// The serial layer's part of a click: a frame's seven bytes at 4,000,000
// baud, where the pace never waits; and what asking the driver for its count
// costs, which the pace no longer does per byte.
void measurePortPart()
{
    constexpr int kRounds = 2000;
    TemporaryConfigHome home;
    PseudoTerminal line;
    zelo::SerialControl port;
    if (!line.bindAs(1) || !port.setSettings(QStringLiteral("4000000,n,8,1")).ok() ||
        !port.setPortOpen(true).ok())
        return;
    const QByteArray frame = QByteArray::fromHex("ff010008002029");
    std::vector<double> frames;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        port.beginFrame();
        for (char byte : frame)
            zelo::ignoreRefusal(port.setOutput(QString(QChar(uchar(byte)))));
        frames.push_back(clock.nsecsElapsed() / 1000.0);
        line.drain(0);
    }
    std::sort(frames.begin(), frames.end());
    QFile device(line.devicePath());
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    zelo::LineClock::Source &system = zelo::LineClock::systemSource();
    QElapsedTimer asking;
    asking.start();
    for (int i = 0; i < kRounds; ++i)
        system.queuedInDriver(int(device.handle()));
    const double askUs = asking.nsecsElapsed() / 1000.0 / kRounds;
    std::printf("a frame's seven bytes through the serial layer at 4000000 baud: median %.1f us, "
                "90th percentile %.1f us; one driver count (TIOCOUTQ) %.2f us\n",
                frames[frames.size() / 2], frames[frames.size() * 9 / 10], askUs);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    measurePortPart();
    measureOverReportingDriver();
    measureStalledClose();
    measureIdleEnding(Ending::HangUp);
    measureIdleEnding(Ending::HangUpDuringNotice);
    measureIdleEnding(Ending::ServerEnds);
    return 0;
}
