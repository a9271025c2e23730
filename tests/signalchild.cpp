// SPDX-License-Identifier: MIT
// The program as start-up leaves it, with COM 1 opened: tst_signals sends it
// a signal and watches it end.
#include "haupt.h"
#include "module1.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zelo::HAUPT *window = zelo::Module1_Main();
    window->portCommands().MENUE_OPEN_Click();
    std::printf("%s\n", window->ui.MSComm1->PortOpen() ? "open" : "closed");
    std::fflush(stdout);
    return QApplication::exec();
}
