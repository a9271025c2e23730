// SPDX-License-Identifier: MIT
// Time to the first window: ZELO against the floor, the same controls as
// plain Qt widgets (barewindow.cpp), started in turn on one private X
// server (Xvfb) so that both meet the same server, fonts and load. For each
// start it takes the time from the start of the program to the moment its
// top-level window is mapped, and to the first drawing in it (the DAMAGE
// extension on the root window), the moment an operator sees it.
//
// Goal: ZELO's median within 1.05 times the floor's, for both moments. A
// second line gives the median of each pair's ratio, which the drift of the
// machine's pace over a run touches less.
//
// `zelo-startbench [STARTS [PROGRAM]]`: STARTS starts of each program
// (default 61), in pairs whose order changes each time, so drift hits both
// alike; PROGRAM in place of this build's zelo, another build's for one.

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr double kGoal = 1.05;
constexpr int kDefaultStarts = 61;
constexpr auto kStartLimit = std::chrono::seconds(20);
// Between two starts, so the last one's windows are gone and the server idle.
constexpr auto kSettle = std::chrono::milliseconds(150);

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "zelo-startbench: %s\n", what.c_str());
    std::exit(1);
}

pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
            posix_spawn_file_actions_t *actions = nullptr)
{
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char *> env;
    for (const std::string &entry : environment)
        env.push_back(const_cast<char *>(entry.c_str()));
    env.push_back(nullptr);
    // What the programs say (Qt's warnings) is not the benchmark's output.
    posix_spawn_file_actions_t quiet;
    if (!actions) {
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        actions = &quiet;
    }
    pid_t pid = 0;
    if (const int error = posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env.data()))
        fail(argv[0] + ": " + std::strerror(error));
    if (actions == &quiet)
        posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

// This program's environment without what names a display.
std::vector<std::string> inheritedEnvironment()
{
    std::vector<std::string> env;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM")
            env.push_back(text);
    }
    return env;
}

// The programs' environment: the private X server and nothing else.
std::vector<std::string> environmentFor(int display)
{
    std::vector<std::string> env = inheritedEnvironment();
    env.push_back("DISPLAY=:" + std::to_string(display));
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

struct Server {
    pid_t pid = 0;
    int display = 0;
};

Server startServer()
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Server server;
    server.pid =
        spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
              inheritedEnvironment(), &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string number;
    char c = 0;
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipeEnds[0]);
    if (number.empty())
        fail("Xvfb did not start");
    server.display = std::stoi(number);
    return server;
}

// The DAMAGE extension, spoken directly: libxcb-damage is not everywhere.
xcb_extension_t damageExtension = {"DAMAGE", 0};

// Sends DAMAGE request `minor` with `words` after its header; `replies`
// for the one request here that has an answer.
unsigned damageRequest(xcb_connection_t *x, std::uint8_t minor,
                       const std::vector<std::uint32_t> &words, bool replies = false)
{
    // xcb fills in the header: the major opcode, the minor and the length.
    std::vector<std::uint32_t> request(1 + words.size());
    std::copy(words.begin(), words.end(), request.begin() + 1);
    iovec parts[3];
    parts[2].iov_base = request.data();
    parts[2].iov_len = request.size() * 4;
    xcb_protocol_request_t kind{1, &damageExtension, minor, std::uint8_t(replies ? 0 : 1)};
    // xcb may use the two parts before the one it is given.
    return xcb_send_request(x, replies ? XCB_REQUEST_CHECKED : 0, parts + 2, &kind);
}

class Watch
{
public:
    explicit Watch(int display)
    {
        const std::string name = ":" + std::to_string(display);
        m_x = xcb_connect(name.c_str(), nullptr);
        if (xcb_connection_has_error(m_x))
            fail("no connection to " + name);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x, m_root, XCB_CW_EVENT_MASK, &mask);

        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_x, &damageExtension);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE extension");
        m_damageEvent = damage->first_event;
        m_damage = xcb_generate_id(m_x);
        // QueryVersion 1.1 first, as the extension asks, then a damage
        // object on the root that reports once when anything is drawn.
        xcb_generic_error_t *error = nullptr;
        std::free(xcb_wait_for_reply(m_x, damageRequest(m_x, 0, {1, 1}, true), &error));
        if (error)
            fail("the DAMAGE extension did not answer");
        damageRequest(m_x, 1, {m_damage, m_root, 3u /* NonEmpty */});
        xcb_flush(m_x);
    }
    ~Watch() { xcb_disconnect(m_x); }

    // Forgets what was drawn and what came before now.
    void reset()
    {
        forgetDrawing();
        sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_x))
            std::free(event);
    }

    struct Times {
        double mappedMs = 0;
        double drawnMs = 0;
    };

    // Waits for a top-level window to be mapped and drawn in.
    std::optional<Times> await(Clock::time_point start)
    {
        std::optional<double> mapped;
        const int fd = xcb_get_file_descriptor(m_x);
        while (Clock::now() - start < kStartLimit) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_x);
            if (!event) {
                if (xcb_connection_has_error(m_x))
                    fail("lost the X server");
                pollfd wait{fd, POLLIN, 0};
                ::poll(&wait, 1, 100);
                continue;
            }
            const auto now = Milliseconds(Clock::now() - start).count();
            const int type = event->response_type & 0x7F;
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect && !mapped)
                    mapped = now;
            } else if (type == m_damageEvent) {
                std::free(event);
                if (mapped)
                    return Times{*mapped, now};
                // Not the window's: the next drawing is reported again.
                forgetDrawing();
                continue;
            }
            std::free(event);
        }
        return std::nullopt;
    }

private:
    void forgetDrawing()
    {
        damageRequest(m_x, 3, {m_damage, 0, 0}); // Subtract all there is
        xcb_flush(m_x);
    }

    // Waits until the server has done everything asked of it so far.
    void sync() { std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr)); }

    xcb_connection_t *m_x = nullptr;
    xcb_window_t m_root = 0;
    std::uint32_t m_damage = 0;
    int m_damageEvent = 0;
};

// What the scheduler says of a process's main thread: time on a CPU and time
// it was ready but waited for one (what other programs took).
struct ThreadTimes {
    double onCpuMs = 0;
    double waitingMs = 0;
};

ThreadTimes threadTimes(pid_t pid)
{
    ThreadTimes times;
    const std::string path = "/proc/" + std::to_string(pid) + "/schedstat";
    if (std::FILE *file = std::fopen(path.c_str(), "r")) {
        unsigned long long onCpu = 0;
        unsigned long long waiting = 0;
        if (std::fscanf(file, "%llu %llu", &onCpu, &waiting) == 2)
            times = {onCpu / 1e6, waiting / 1e6};
        std::fclose(file);
    }
    return times;
}

// One program's figures, a value per start.
struct Program {
    const char *name;
    std::string path;
    std::vector<double> mappedMs;
    std::vector<double> drawnMs;
    std::vector<double> onCpuMs;  // its main thread's, until drawn
    std::vector<double> waitedMs; // ready to run but not running, until drawn

    void forget()
    {
        mappedMs.clear();
        drawnMs.clear();
        onCpuMs.clear();
        waitedMs.clear();
    }
};

void startOnce(Program &program, Watch &watch, const std::vector<std::string> &environment)
{
    watch.reset();
    const auto start = Clock::now();
    const pid_t pid = spawn({program.path}, environment);
    const auto times = watch.await(start);
    const ThreadTimes cpu = threadTimes(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!times)
        fail(std::string(program.name) + " showed no window");
    program.mappedMs.push_back(times->mappedMs);
    program.drawnMs.push_back(times->drawnMs);
    program.onCpuMs.push_back(cpu.onCpuMs);
    program.waitedMs.push_back(cpu.waitingMs);
    std::this_thread::sleep_for(kSettle);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultStarts;
    Program zelo{"zelo", argc > 2 ? argv[2] : ZELO_PROGRAM, {}, {}, {}, {}};
    Program floor{"floor", BARE_WINDOW_PROGRAM, {}, {}, {}, {}};

    const Server server = startServer();
    {
        Watch watch(server.display);
        const auto environment = environmentFor(server.display);
        // One start each that is not counted: the first one reads every
        // library and font from the disk.
        startOnce(zelo, watch, environment);
        startOnce(floor, watch, environment);
        zelo.forget();
        floor.forget();
        for (int i = 0; i < starts; ++i) {
            Program &first = i % 2 ? floor : zelo;
            Program &second = i % 2 ? zelo : floor;
            startOnce(first, watch, environment);
            startOnce(second, watch, environment);
        }
    }
    ::kill(server.pid, SIGTERM);
    ::waitpid(server.pid, nullptr, 0);

    std::printf("start to first window, medians of %d starts each, in turn on one Xvfb\n", starts);
    std::printf("%-7s %9s %9s %12s %12s\n", "", "mapped", "drawn", "main on CPU", "main waited");
    for (const Program *program : {&zelo, &floor})
        std::printf("%-7s %6.1f ms %6.1f ms %9.1f ms %9.1f ms\n", program->name,
                    median(program->mappedMs), median(program->drawnMs), median(program->onCpuMs),
                    median(program->waitedMs));
    const auto ratio = [&](std::vector<double> Program::*figure) {
        return median(zelo.*figure) / median(floor.*figure);
    };
    std::printf("%-7s %9.3f %9.3f %12.3f   (goal: at most %.2f, mapped and drawn)\n", "ratio",
                ratio(&Program::mappedMs), ratio(&Program::drawnMs), ratio(&Program::onCpuMs),
                kGoal);
    // The machine's pace drifts over a run; the two starts of a pair meet
    // nearly the same, so their ratio leaves most of the drift out.
    const auto pairedRatio = [&](std::vector<double> Program::*figure) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < (zelo.*figure).size(); ++i)
            ratios.push_back((zelo.*figure)[i] / (floor.*figure)[i]);
        return median(ratios);
    };
    std::printf("%-7s %9.3f %9.3f %12.3f   (median of each pair's ratio)\n", "paired",
                pairedRatio(&Program::mappedMs), pairedRatio(&Program::drawnMs),
                pairedRatio(&Program::onCpuMs));
    return 0;
}
