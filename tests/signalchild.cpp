// SPDX-License-Identifier: MIT
// The program as start-up leaves it, with COM 1 opened: tst_signals sends it
// a signal and watches it end. It prints "open" or "closed" once it tried,
// and the caption as the opening left it. With "--burst <n>" it then queues n clicks on "TX", as
// when they come faster than the line carries them. With "--as-nobody" it
// first gives up root's rights, where it has them, for those of the user
// nobody: a user with no right to any device of another.
#include "haupt.h"
#include "module1.h"
#include "queuedinput.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

bool becomeNobody()
{
    if (::geteuid() != 0)
        return true;
    const passwd *nobody = ::getpwnam("nobody");
    return nobody && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    int burst = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--as-nobody") == 0 && !becomeNobody()) {
            std::perror("signalchild: cannot become nobody");
            return 2;
        }
        if (std::strcmp(argv[i], "--burst") == 0 && i + 1 < argc)
            burst = std::atoi(argv[++i]);
    }
    QApplication app(argc, argv);
    zelo::HAUPT *window = zelo::Module1_Main();
    window->portCommands().MENUE_OPEN_Click();
    std::printf("%s\n%s\n", window->ui.MSComm1->PortOpen() ? "open" : "closed",
                window->windowTitle().toLocal8Bit().constData());
    std::fflush(stdout);
    for (int click = 0; click < burst; ++click)
        queueMouseClick(window->ui.Command_ZELO_TX);
    return QApplication::exec();
}
