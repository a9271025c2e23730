// SPDX-License-Identifier: MIT
// Measures one send ("TX") on an open port whose far end is a pseudo-terminal,
// with a short and a very long log already in the log box. The cost of a
// send must not grow with the log.

#include "pseudoterminal.h"

#include "haupt.h"
#include "logbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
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
    return 0;
}
