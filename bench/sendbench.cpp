// SPDX-License-Identifier: MIT
// Measures one send ("TX") on an open port whose far end is a pseudo-terminal,
// with a short and a very long log already in the log box. The cost of a
// send must not grow with the log. Then a burst of 10,000 queued clicks, how
// deep the sends nest under it, and the gaps between frames of a burst at
// 1200 and 2400 baud, which keep the line's own pace.

#include "pseudoterminal.h"
#include "queuedinput.h"

#include "haupt.h"
#include "logbox.h"
#include "serialcontrol.h"
#include "transmit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kSendsPerRun = 300;
const QString kLine = QStringLiteral("FF,1,0,8,0,14,1D,\r\n");

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

struct Figures {
    double medianUs;
    double p90Us;
};

Figures measure(zelo::HAUPT &window, PseudoTerminal &line, int linesBefore)
{
    QElapsedTimer fill;
    fill.start();
    QString log;
    log.reserve(qsizetype(kLine.size()) * linesBefore);
    for (int i = 0; i < linesBefore; ++i)
        log += kLine;
    window.ui.Text1->setText(log);
    QApplication::processEvents();
    std::fprintf(stderr, "  filled %d lines in %lld ms\n", linesBefore, fill.elapsed());

    std::vector<double> times;
    times.reserve(kSendsPerRun);
    for (int i = 0; i < kSendsPerRun; ++i) {
        QElapsedTimer clock;
        clock.start();
        window.ui.Command_ZELO_TX->click();
        times.push_back(clock.nsecsElapsed() / 1000.0);
        line.drain(0);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

using Clock = std::chrono::steady_clock;

// Reads the far end until `bytes` arrived or nothing came for 5 s; notes
// when each frame was complete.
class FrameClock
{
public:
    FrameClock(PseudoTerminal &line, int bytes)
        : m_thread([this, &line, bytes] {
              int got = 0;
              while (got < bytes) {
                  const QByteArray some = line.read(1, 5000);
                  if (some.isEmpty())
                      break;
                  const int before = got;
                  got += int(some.size());
                  for (int end = (before / 7 + 1) * 7; end <= got; end += 7)
                      frameEnds.push_back(Clock::now());
              }
              received = got;
          })
    {}
    void join() { m_thread.join(); }

    std::vector<Clock::time_point> frameEnds;
    std::atomic<int> received = 0;

private:
    std::thread m_thread;
};

// Queues `clicks` clicks on "TX" at once and runs the event loop until the
// last one is logged.
void burst(zelo::HAUPT &window, int clicks)
{
    const int linesBefore = int(window.ui.Text1->text().count(QStringLiteral("\r\n")));
    for (int i = 0; i < clicks; ++i)
        queueMouseClick(window.ui.Command_ZELO_TX);
    while (window.ui.Text1->text().count(QStringLiteral("\r\n")) < linesBefore + clicks &&
           window.ui.MSComm1->PortOpen())
        QApplication::processEvents();
}

void measureBurst(zelo::HAUPT &window, PseudoTerminal &line)
{
    constexpr int kClicks = 10000;
    const QString settings = QStringLiteral("115200,n,8,1");
    if (!window.ui.MSComm1->setSettings(settings).ok())
        return;
    window.ui.Text1->setText(QString());
    line.drain(200); // what earlier runs left on the line
    FrameClock far(line, kClicks * 7);
    const auto start = Clock::now();
    burst(window, kClicks);
    const double sendingS = std::chrono::duration<double>(Clock::now() - start).count();
    far.join();
    const double wireS =
        kClicks * 7 *
        std::chrono::duration<double>(zelo::byteTimeOnTheWire({115200, 'n', 8, 1})).count();
    std::printf("burst of %d queued clicks at %s: %d bytes on the line, %lld log lines, port "
                "%s, sends nested at most %d deep (bound %d); %.2f s (the wire needs %.2f s)\n",
                kClicks, qPrintable(settings), int(far.received),
                window.ui.Text1->text().count(QStringLiteral("\r\n")),
                window.ui.MSComm1->PortOpen() ? "open" : "closed",
                window.transmit().deepestNesting(), zelo::kDeepestNesting, sendingS, wireS);
}

void measureGaps(zelo::HAUPT &window, PseudoTerminal &line, int baud)
{
    constexpr int kClicks = 40;
    const zelo::LineSettings settings{baud, 'n', 8, 1};
    if (!window.ui.MSComm1->setSettings(zelo::formatLineSettings(settings)).ok())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the wire runs idle
    QApplication::processEvents();
    line.drain(200);

    // One click on an idle line returns at once.
    QElapsedTimer single;
    single.start();
    window.ui.Command_ZELO_TX->click();
    const double singleUs = single.nsecsElapsed() / 1000.0;
    line.read(7, 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    FrameClock far(line, kClicks * 7);
    burst(window, kClicks);
    far.join();
    std::vector<double> gaps;
    for (std::size_t i = 1; i < far.frameEnds.size(); ++i)
        gaps.push_back(
            std::chrono::duration<double, std::milli>(far.frameEnds[i] - far.frameEnds[i - 1])
                .count());
    std::sort(gaps.begin(), gaps.end());
    const double frameMs =
        7 * std::chrono::duration<double, std::milli>(zelo::byteTimeOnTheWire(settings)).count();
    if (gaps.empty())
        return;
    std::printf("%5d baud: one click returns in %.0f us; burst of %d: gaps between frames min "
                "%.1f, median %.1f, max %.1f ms (a frame on the wire: %.1f ms)\n",
                baud, singleUs, kClicks, gaps.front(), gaps[gaps.size() / 2], gaps.back(), frameMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TemporaryConfigHome home;
    PseudoTerminal line;
    if (!line.bindAs(1))
        return 1;

    zelo::HAUPT window([] {});
    window.Form_Load();
    window.show();
    // So fast that the line's pace plays no part in the cost of a send.
    zelo::ignoreRefusal(window.ui.MSComm1->setSettings(QStringLiteral("4000000,n,8,1")));
    window.portCommands().MENUE_OPEN_Click();
    if (!window.ui.MSComm1->PortOpen()) {
        std::fprintf(stderr, "could not open the pseudo-terminal\n");
        return 1;
    }

    std::printf("one send on an open port (pseudo-terminal far end), %d sends each\n",
                kSendsPerRun);
    double first = 0;
    for (int lines : {1000, 1000000}) {
        const Figures f = measure(window, line, lines);
        if (first == 0)
            first = f.medianUs;
        std::printf("%9d lines in the log: median %8.1f us, 90th percentile %8.1f us, "
                    "ratio to 1000 lines %.2f, RSS %ld MiB\n",
                    lines, f.medianUs, f.p90Us, f.medianUs / first, residentKiB() / 1024);
    }
    measureBurst(window, line);
    for (int baud : {1200, 2400})
        measureGaps(window, line, baud);
    return 0;
}
