// SPDX-License-Identifier: MIT
// The port directory. The first two bytes pick a port number (some outside
// the range), the third what stands in the port folder as COM<n>; for a link
// of the fuzzer's own making the rest is where it points. Runs in a private
// config folder; the entries go again after every input.
#include "fuzzcheck.h"

#include "portdirectory.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zelo;

namespace {

QTemporaryDir &configFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Things outside the port folder for the links to point at.
QString thing(const char *name)
{
    return configFolder().filePath(QStringLiteral("things/") + QLatin1String(name));
}

std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

void link(const std::string &target, const QString &path)
{
    ::symlink(target.c_str(), local(path).c_str());
}

// Where a plain link COM<n> may point; relative ones are read from the port
// folder. The character devices that are no serial line come last, then a
// pseudo-terminal's two sides, directly and through /proc.
std::vector<std::string> &linkTargets()
{
    static std::vector<std::string> targets = {
        "/dev/null",         "../../things/file",   "../../things/folder",
        "../../things/fifo", "../../things/socket", "../../things/nothing",
        "/dev/tty",          "/dev/ptmx",           "/dev/zero",
        "/dev/random",       "/dev/console",
    };
    return targets;
}

void addTerminalTargets()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    // Both sides stay open for the whole run, so the links through /proc hold.
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
    linkTargets().push_back(name);
    linkTargets().push_back(self + std::to_string(slave));
    linkTargets().push_back(self + std::to_string(master));
}

// What else may stand there.
enum class Entry {
    None,
    File,
    Folder,
    Fifo,
    ChainToCharDevice,
    LoopToItself,
    LoopOfTwo,
    LinkAnywhere,
    Count,
};

// The far end of a chain or a loop of links.
QString otherEntry()
{
    return portDirectory() + QStringLiteral("/other");
}

void makeEntry(Entry entry, const QString &path, const std::string &anywhere)
{
    switch (entry) {
    case Entry::None:
    case Entry::Count:
        break;
    case Entry::File:
        QFile::copy(thing("file"), path);
        break;
    case Entry::Folder:
        QDir().mkpath(path);
        break;
    case Entry::Fifo:
        ::mkfifo(local(path).c_str(), 0600);
        break;
    case Entry::ChainToCharDevice:
        link("/dev/null", otherEntry());
        link("other", path);
        break;
    case Entry::LoopToItself:
        link(local(path), path);
        break;
    case Entry::LoopOfTwo:
        link("other", path);
        link(local(path), otherEntry());
        break;
    case Entry::LinkAnywhere:
        link(anywhere, path);
        break;
    }
}

// The third input byte: one of the link targets or one of the other entries.
void makeEntry(std::uint8_t choice, const QString &path, const std::string &anywhere)
{
    const std::size_t pick = choice % (linkTargets().size() + std::size_t(Entry::Count));
    if (pick < linkTargets().size())
        link(linkTargets()[pick], path);
    else
        makeEntry(Entry(pick - linkTargets().size()), path, anywhere);
}

void makeThings()
{
    QDir().mkpath(thing("folder"));
    QFile file(thing("file"));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly), thing("file"));
    file.write("not a serial line\n");
    file.close();
    ::mkfifo(local(thing("fifo")).c_str(), 0600);
    // A socket bound by nobody still stands in the folder as a socket.
    const std::string socketPath = local(thing("socket"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() < sizeof(address.sun_path)) {
        socketPath.copy(address.sun_path, socketPath.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::close(fd);
    }
}

bool isCharDevice(const QString &path)
{
    struct stat info {
    };
    return ::stat(local(path).c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// A serial line or the device side of a pseudo-terminal, told by the device's
// numbers alone: no master, no terminal of the operator's, no /dev/null.
bool isSerialLine(const QString &path)
{
    struct stat info {
    };
    return ::stat(local(path).c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
           whyNoSerialLine(info.st_rdev).isEmpty();
}

QString realPath(const QString &path)
{
    char resolved[PATH_MAX];
    return ::realpath(local(path).c_str(), resolved) ? QFile::decodeName(resolved) : QString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FUZZ_CHECK(configFolder().isValid(), configFolder().errorString());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder().path()));
    makeThings();
    addTerminalTargets();
    QDir().mkpath(portDirectory());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int port = int((data[0] | data[1] << 8) % 300) - 20;
    const std::string anywhere(reinterpret_cast<const char *>(data + 3), size - 3);
    const QString what =
        QStringLiteral("port %1, entry %2, target \"%3\"")
            .arg(QString::number(port), QString::number(data[2]), QString::fromStdString(anywhere));

    const QString linkPath = portLinkPath(port);
    if (port >= kLowestPortNumber && port <= kHighestPortNumber)
        makeEntry(data[2], linkPath, anywhere);
    const auto removeEntries = qScopeGuard([&] {
        for (const QString &path : {linkPath, otherEntry()}) {
            if (::unlink(local(path).c_str()) != 0)
                ::rmdir(local(path).c_str());
        }
    });

    const PortDevice device = resolvePortDevice(port);
    FUZZ_CHECK(device.path.isEmpty() != device.error.isEmpty(), what);

    if (port < kLowestPortNumber || port > kHighestPortNumber) {
        FUZZ_CHECK(device.path.isEmpty(), what);
        FUZZ_CHECK(device.error.contains(QString::number(port)), what);
        return 0;
    }

    // The entry in the folder wins whatever it is; only without one does the
    // USB default apply.
    struct stat entryInfo {
    };
    const bool hasEntry = ::lstat(local(linkPath).c_str(), &entryInfo) == 0;
    const QString candidate = hasEntry ? linkPath : QStringLiteral("/dev/ttyUSB%1").arg(port - 1);

    // A path only for a serial line, and then the real one behind all links;
    // every serial line that can be reached gets one, any other character
    // device is refused as what it is.
    const QString real = realPath(candidate);
    if (!device.path.isEmpty()) {
        FUZZ_CHECK(isSerialLine(candidate), what);
        FUZZ_CHECK(device.path == real, what);
        FUZZ_CHECK(lockFileName(device.path).size() <= kLongestLockFileName, what);
        return 0;
    }
    FUZZ_CHECK(!isSerialLine(candidate) || real.isEmpty(), what);
    FUZZ_CHECK(device.error.contains(candidate), what);
    if (isCharDevice(candidate) && !real.isEmpty())
        FUZZ_CHECK(device.error.contains(QStringLiteral("is no serial line")), what);
    return 0;
}
