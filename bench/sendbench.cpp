// SPDX-License-Identifier: MIT
// Measures one send ("TX") on an open port whose far end is a pseudo-terminal,
// with a short and a very long log already in the log box. The cost of a
// send must not grow with the log. Then a burst of 10,000 queued clicks, how
// deep the sends nest under it, and the gaps between frames of a burst at
// 1200 and 2400 baud, which keep the line's own pace.
//
// Every figure stands beside its goal as a ratio, so that one run on a busy
// machine still shows where the program stands:
// - one send: at most 1 % of its frame's time on the wire at 2400 baud;
// - the burst: within 1.02 times the wire's own time;
// - the log's memory: no more than 196 MiB resident with 1,000,000 lines.
//
// `zelo-bench send [LINES]` runs the sends alone, with logs of at most LINES
// lines; `zelo-bench burst [CLICKS]` the burst alone (for callgrind or perf);
// `zelo-bench remote [CLICKS]` a send and the burst on a port behind ser2net
// (goal for its burst: within 1.05 times the wire).
// No argument runs everything.

#include "pseudoterminal.h"
#include "queuedinput.h"
#include "serialserver.h"

#include "haupt.h"
#include "logbox.h"
#include "serialcontrol.h"
#include "transmit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kSendsPerRun = 300;
const QString kLine = QStringLiteral("FF,1,0,8,0,14,1D,\r\n");

// The goals.
constexpr double kShareOfTheFrame = 0.01;
constexpr double kBurstToTheWire = 1.02;
constexpr double kLogResidentMiB = 196; // 1,000,000 lines, before sends were gathered

using Clock = std::chrono::steady_clock;
using Microseconds = std::chrono::duration<double, std::micro>;
using Seconds = std::chrono::duration<double>;

const zelo::LineSettings kSlowLine{2400, 'n', 8, 1};

double frameOnTheWireUs(const zelo::LineSettings &settings)
{
    return zelo::kFrameLength * Microseconds(zelo::byteTimeOnTheWire(settings)).count();
}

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

// What the scheduler says of the calling thread: time on a CPU, time it was
// ready to run but waited for a CPU (what other programs took), how often it
// went to sleep or waited for the system, and how often it was put aside for
// another program.
struct ThreadTimes {
    double onCpuS = 0;
    double waitingS = 0;
    long sleeps = 0;
    long putAside = 0;
};

ThreadTimes threadTimes()
{
    ThreadTimes times;
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
        times.onCpuS = fields.value(0).toDouble() / 1e9;
        times.waitingS = fields.value(1).toDouble() / 1e9;
    }
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(':');
            if (parts.value(0) == "voluntary_ctxt_switches")
                times.sleeps = parts.value(1).trimmed().toLong();
            else if (parts.value(0) == "nonvoluntary_ctxt_switches")
                times.putAside = parts.value(1).trimmed().toLong();
        }
    }
    return times;
}

struct Figures {
    double medianUs;
    double p90Us;
};

void fillLog(zelo::HAUPT &window, int lines)
{
    QElapsedTimer fill;
    fill.start();
    QString log;
    log.reserve(qsizetype(kLine.size()) * lines);
    for (int i = 0; i < lines; ++i)
        log += kLine;
    window.ui.Text1->setText(log);
    QApplication::processEvents();
    std::fprintf(stderr, "  filled %d lines in %lld ms\n", lines, fill.elapsed());
}

// Times `kSendsPerRun` sends. With `newChecksum`, field 5 changes before each
// send (outside the time), so every send writes another checksum into field
// 6, as after a step or a preset.
Figures measure(zelo::HAUPT &window, PseudoTerminal &line, bool newChecksum)
{
    std::vector<double> times;
    times.reserve(kSendsPerRun);
    for (int i = 0; i < kSendsPerRun; ++i) {
        if (newChecksum)
            window.ui.Text_B0[5]->setText(i % 2 == 0 ? QStringLiteral("14") : QStringLiteral("3F"));
        QElapsedTimer clock;
        clock.start();
        window.ui.Command_ZELO_TX->click();
        times.push_back(clock.nsecsElapsed() / 1000.0);
        line.drain(0);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

void measureSends(zelo::HAUPT &window, PseudoTerminal &line, int mostLines)
{
    const double targetUs = kShareOfTheFrame * frameOnTheWireUs(kSlowLine);
    std::printf("one send on an open port (pseudo-terminal far end), %d sends each; goal: 1 %% of "
                "a frame's %.2f ms on the wire at %d baud = %.1f us\n",
                kSendsPerRun, frameOnTheWireUs(kSlowLine) / 1000, kSlowLine.baudRate, targetUs);
    struct Row {
        int lines;
        bool newChecksum;
    };
    const Row rows[] = {{1000, false}, {1000, true}, {1000000, false}, {1000000, true}};
    long smallLogKiB = 0;
    for (const Row &row : rows) {
        if (row.lines > mostLines)
            break;
        if (window.ui.Text1->document()->blockCount() < row.lines)
            fillLog(window, row.lines);
        const Figures f = measure(window, line, row.newChecksum);
        const long kib = residentKiB();
        if (row.lines == 1000)
            smallLogKiB = kib;
        std::printf("%9d lines, %-17s median %7.1f us = %.2f of the goal, 90th percentile %7.1f "
                    "us = %.2f; RSS %ld MiB\n",
                    row.lines, row.newChecksum ? "a new checksum:" : "the same frame:", f.medianUs,
                    f.medianUs / targetUs, f.p90Us, f.p90Us / targetUs, kib / 1024);
    }
    if (mostLines < 1000000)
        return;
    const long bigLogKiB = residentKiB();
    std::printf("log memory: 1000000 lines, %ld MiB resident = %.2f of the goal (%.0f MiB); "
                "%.0f bytes a line above a log of 1000 lines\n",
                bigLogKiB / 1024, bigLogKiB / 1024.0 / kLogResidentMiB, kLogResidentMiB,
                (bigLogKiB - smallLogKiB) * 1024.0 / (1000000 - 1000));
}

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
    const int linesBefore = window.ui.Text1->document()->blockCount();
    for (int i = 0; i < clicks; ++i)
        queueMouseClick(window.ui.Command_ZELO_TX);
    while (window.ui.Text1->document()->blockCount() < linesBefore + clicks &&
           window.ui.MSComm1->PortOpen())
        QApplication::processEvents();
}

void measureBurst(zelo::HAUPT &window, PseudoTerminal &line, int clicks,
                  double goal = kBurstToTheWire)
{
    const zelo::LineSettings fast{115200, 'n', 8, 1};
    if (!window.ui.MSComm1->setSettings(zelo::formatLineSettings(fast)).ok())
        return;
    window.ui.Text1->setText(QString());
    line.drain(200); // what earlier runs left on the line
    FrameClock far(line, clicks * zelo::kFrameLength);
    const ThreadTimes before = threadTimes();
    const auto start = Clock::now();
    burst(window, clicks);
    const double sendingS = Seconds(Clock::now() - start).count();
    const ThreadTimes after = threadTimes();
    far.join();
    const double wireS = clicks * frameOnTheWireUs(fast) / 1e6;
    const double onCpuS = after.onCpuS - before.onCpuS;
    const double waitingS = after.waitingS - before.waitingS;
    std::printf("burst of %d queued clicks at %s: %d bytes on the line, %lld log lines, port "
                "%s, sends nested at most %d deep (bound %d)\n",
                clicks, qPrintable(zelo::formatLineSettings(fast)), int(far.received),
                window.ui.Text1->text().count(QStringLiteral("\r\n")),
                window.ui.MSComm1->PortOpen() ? "open" : "closed",
                window.transmit().deepestNesting(), zelo::kDeepestNesting);
    std::printf("  %.2f s, the wire needs %.2f s: %.3f times the wire = %.3f of the goal "
                "(%.2f)\n",
                sendingS, wireS, sendingS / wireS, sendingS / wireS / goal, goal);
    std::printf("  per frame: %.0f us on the wire; the program %.0f us on a CPU, %.0f us "
                "waiting for a CPU others held, %.0f us asleep; it went to sleep %.1f times "
                "and was put aside %.1f times\n",
                frameOnTheWireUs(fast), onCpuS / clicks * 1e6, waitingS / clicks * 1e6,
                (sendingS - onCpuS - waitingS) / clicks * 1e6,
                double(after.sleeps - before.sleeps) / clicks,
                double(after.putAside - before.putAside) / clicks);
    if (far.frameEnds.size() > 1) {
        // The same seen from the far end, from the first frame to the last.
        const double spanS = Seconds(far.frameEnds.back() - far.frameEnds.front()).count();
        const double spanWireS = double(far.frameEnds.size() - 1) * frameOnTheWireUs(fast) / 1e6;
        std::printf("  at the far end, frame 1 to frame %d: %.2f s = %.3f times the wire\n",
                    int(far.frameEnds.size()), spanS, spanS / spanWireS);
    }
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
    const double frameMs = frameOnTheWireUs(settings) / 1000;
    if (gaps.empty())
        return;
    std::printf("%5d baud: one click returns in %.0f us; burst of %d: gaps between frames min "
                "%.1f, median %.1f, max %.1f ms (a frame on the wire: %.1f ms, median = %.3f of "
                "it)\n",
                baud, singleUs, kClicks, gaps.front(), gaps[gaps.size() / 2], gaps.back(), frameMs,
                gaps[gaps.size() / 2] / frameMs);
}

// The same port behind a real serial device server: ser2net on 127.0.0.1
// serving the pseudo-terminal, COM 1 linked to it. A send's cost and the
// burst against the wire (goal: within 1.05 times the wire's time).
void measureRemote(zelo::HAUPT &window, PseudoTerminal &line, int clicks)
{
    constexpr double kRemoteBurstToTheWire = 1.05;
    zelo::ignoreRefusal(window.ui.MSComm1->setPortOpen(false));
    SerialServer server(line.devicePath());
    if (!server.start() || !server.bindAs(1)) {
        std::fprintf(stderr, "could not start ser2net\n");
        return;
    }
    // ser2net takes each byte as a TCP segment of its own: at 4,000,000 baud
    // it cannot keep up, so the sends are timed on an idle line at 115,200.
    const zelo::LineSettings fast{115200, 'n', 8, 1};
    zelo::ignoreRefusal(window.ui.MSComm1->setSettings(zelo::formatLineSettings(fast)));
    const auto opening = Clock::now();
    window.portCommands().MENUE_OPEN_Click();
    const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - opening).count();
    if (!window.ui.MSComm1->PortOpen()) {
        std::fprintf(stderr, "could not open the remote port\n");
        return;
    }
    std::printf("remote port (ser2net on 127.0.0.1): \"open\" took %.1f ms\n", openMs);
    const double targetUs = kShareOfTheFrame * frameOnTheWireUs(kSlowLine);
    constexpr int kSends = 500;
    std::vector<double> times;
    for (int i = 0; i < kSends; ++i) {
        QElapsedTimer clock;
        clock.start();
        window.ui.Command_ZELO_TX->click();
        times.push_back(clock.nsecsElapsed() / 1000.0);
        line.read(zelo::kFrameLength, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the wire runs idle
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "  one send on an idle line, %d sends: median %.1f us = %.2f of the goal (%.1f us), "
        "90th percentile %.1f us\n",
        kSends, times[times.size() / 2], times[times.size() / 2] / targetUs, targetUs,
        times[times.size() * 9 / 10]);
    measureBurst(window, line, clicks, kRemoteBurstToTheWire);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool all = argc < 2;
    const bool sends = all || std::strcmp(argv[1], "send") == 0;
    const bool bursts = all || std::strcmp(argv[1], "burst") == 0;
    const bool remote = all || std::strcmp(argv[1], "remote") == 0;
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

    if (sends)
        measureSends(window, line, argc > 2 ? std::atoi(argv[2]) : 1000000);
    if (bursts)
        measureBurst(window, line, !all && argc > 2 ? std::atoi(argv[2]) : 10000);
    if (all) {
        for (int baud : {1200, 2400})
            measureGaps(window, line, baud);
    }
    if (remote)
        measureRemote(window, line, !all && argc > 2 ? std::atoi(argv[2]) : 10000);
    return 0;
}
