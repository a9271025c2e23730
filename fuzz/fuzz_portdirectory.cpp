// SPDX-License-Identifier: MIT
// The port directory's decisions, on made-up devices. The first two bytes
// pick a port number (some outside the range); the third what was found
// there; the fourth and fifth the device's numbers; the sixth what the system
// lists of it; the seventh how the device opened differs from the one
// checked; the rest is the path behind the port's entry.
#include "fuzzcheck.h"

#include "portdirectory.h"

#include <array>
#include <cstdint>
#include <string>

using namespace zelo;

namespace {

// Majors worth meeting often: memory devices, virtual consoles, the
// terminal, pseudo-terminal masters and slaves (the edges of the range),
// the on-board, USB and CDC-ACM lines, Bluetooth and a few nobody uses.
constexpr std::array<unsigned, 16> kMajors = {1,   4,   5,   128, 135, 136, 137, 143,
                                              144, 166, 188, 204, 215, 216, 217, 4095};

const std::array<const char *, 5> kSubsystems = {"tty", "", "mem", "misc", "input"};

// What found[2] says, bit by bit.
enum Found : std::uint8_t {
    Linked = 1 << 0,
    LeadsNowhere = 1 << 1,
    NodeKind = 3 << 2, // 0: missing, 1 and 3: character device, 2: something else
    HardwareBehind = 1 << 4,
    HasTerminal = 1 << 5,
    RunsInIt = 1 << 6,
    AdduserThere = 1 << 7,
};

DeviceNode::Kind kindOf(std::uint8_t found)
{
    switch ((found & NodeKind) >> 2) {
    case 0:
        return DeviceNode::Kind::Missing;
    case 2:
        return DeviceNode::Kind::Other;
    default:
        return DeviceNode::Kind::CharDevice;
    }
}

// A serial line or the device side of a pseudo-terminal, by the numbers and
// the listing alone: no master, no console, no /dev/null.
bool isSerialLine(const PortFacts &facts)
{
    const unsigned major = facts.node.number.major;
    if (major >= 136 && major <= 143)
        return true;
    return facts.listing.subsystem == QStringLiteral("tty") &&
           (facts.listing.hardwareBehind || major == 216);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 7)
        return 0;
    PortFacts facts;
    facts.portNumber = int((data[0] | data[1] << 8) % 300) - 20;
    const std::uint8_t found = data[2];
    facts.linked = (found & Linked) != 0;
    const QString path = QString::fromUtf8(reinterpret_cast<const char *>(data + 7), int(size - 7));
    facts.shown = facts.linked ? portLinkPathIn(QStringLiteral("/home/op/.config/zelo/ports"),
                                                facts.portNumber)
                               : defaultPortDevice(facts.portNumber);
    facts.target = (found & LeadsNowhere) ? QString() : facts.linked ? path : facts.shown;
    facts.node.kind = facts.target.isEmpty() ? DeviceNode::Kind::Missing : kindOf(found);
    if (facts.node.kind == DeviceNode::Kind::CharDevice) {
        facts.node.number = {kMajors[data[3] % kMajors.size()], data[4]};
        facts.listing = {QLatin1String(kSubsystems[data[5] % kSubsystems.size()]),
                         (found & HardwareBehind) != 0};
    }
    facts.node.nodeFileSystem = data[5];
    facts.node.nodeInode = data[4];
    if (found & HasTerminal)
        facts.controllingTerminal =
            (found & RunsInIt) ? facts.node.number : DeviceNumber{data[3], data[4]};
    const QString what = QStringLiteral("port %1, found %2, device %3:%4, listed %5, path \"%6\"")
                             .arg(facts.portNumber)
                             .arg(found)
                             .arg(facts.node.number.major)
                             .arg(facts.node.number.minor)
                             .arg(data[5])
                             .arg(path);

    const PortDevice device = judgePortDevice(facts);
    FUZZ_CHECK(device.path.isEmpty() != device.error.isEmpty(), what);

    if (!isPortNumber(facts.portNumber)) {
        FUZZ_CHECK(device.path.isEmpty(), what);
        FUZZ_CHECK(device.error.contains(QString::number(facts.portNumber)), what);
        return 0;
    }

    // A path only for a serial line that is not the program's own terminal,
    // and then the path found with the device checked.
    const bool charDevice = facts.node.kind == DeviceNode::Kind::CharDevice;
    if (!device.path.isEmpty()) {
        FUZZ_CHECK(charDevice && isSerialLine(facts), what);
        FUZZ_CHECK(facts.controllingTerminal != facts.node.number, what);
        FUZZ_CHECK(device.path == facts.target, what);
        FUZZ_CHECK(device.node == facts.node, what);
        FUZZ_CHECK(lockFileName(device.path).size() <= kLongestLockFileName, what);

        // The device opened later is the one checked, or it is refused.
        const std::uint8_t change = data[6];
        DeviceNode opened = device.node;
        if (change & 1)
            opened.kind = DeviceNode::Kind::Other;
        if (change & 2)
            opened.number.minor ^= 1;
        if (change & 4)
            opened.nodeInode += 1;
        if (change & 8)
            opened.nodeFileSystem ^= 0x100;
        FUZZ_CHECK(whyNotTheDeviceChecked(device.node, opened).isEmpty() == ((change & 15) == 0),
                   what);
        return 0;
    }
    // Nothing there, or what is there is named with the reason.
    FUZZ_CHECK(device.missing == (facts.node.kind == DeviceNode::Kind::Missing), what);
    FUZZ_CHECK(device.error.contains(facts.shown), what);
    if (charDevice)
        FUZZ_CHECK(device.error.contains(facts.target), what);
    if (charDevice && !isSerialLine(facts))
        FUZZ_CHECK(device.error.contains(QStringLiteral("is no serial line")), what);
    if (charDevice && isSerialLine(facts) && facts.controllingTerminal == facts.node.number)
        FUZZ_CHECK(device.error.contains(QStringLiteral("the terminal that ZELO runs in")), what);

    // Whoever may not open it learns which group to join, if one would help.
    const DeviceAccess access{path, (found & HardwareBehind) != 0, (found & RunsInIt) != 0,
                              (found & AdduserThere) != 0};
    const QString advice = howToGainAccess(access);
    FUZZ_CHECK(advice.isEmpty() ==
                   (path.isEmpty() || !access.groupMayReadAndWrite || access.superuserGroup),
               what);
    if (!advice.isEmpty())
        FUZZ_CHECK(advice.contains(access.hasAdduser
                                       ? QStringLiteral("adduser $USER ") + path
                                       : QStringLiteral("usermod -aG ") + path + " $USER"),
                   what);
    return 0;
}
