// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <QtGlobal>

#include <optional>

// How a port number (COM 1, COM 2, ...) becomes a device, as a decision on
// what the system was found to hold; the serial layer does the looking
// (portlookup.h). On Unix a link named COM<n> in the port directory wins;
// without one, COM n is /dev/ttyUSB<n-1>, so the usual USB adapter is COM 1
// with no set-up.
namespace zelo {

inline constexpr int kLowestPortNumber = 1;
inline constexpr int kHighestPortNumber = 255;

bool isPortNumber(int number);

// How the operator sees port `number`: "COM 3".
QString portName(int number);

// The one wording for a number or text that is no port number, naming the
// range: "0 is no port number (1 to 255)".
QString noPortNumber(const QString &shown);

// ${XDG_CONFIG_HOME:-$HOME/.config}/zelo/ports, given the two variables'
// values (an empty one counts as unset).
QString portDirectoryFor(const QString &configHome, const QString &home);

// <directory>/COM<n>
QString portLinkPathIn(const QString &directory, int portNumber);

// The device that port `portNumber` stands for when the port directory has
// no entry for it: /dev/ttyUSB<n-1>.
QString defaultPortDevice(int portNumber);

// The name of the lock file that the serial layer makes for a device, in the
// system's lock folder: "LCK..pts_3" for /dev/pts/3. It must fit in one
// file name.
QString lockFileName(const QString &devicePath);
inline constexpr int kLongestLockFileName = 255;

// A character device's numbers.
struct DeviceNumber {
    unsigned major = 0;
    unsigned minor = 0;
    friend bool operator==(const DeviceNumber &, const DeviceNumber &) = default;
};

// A file as stat() sees it: what it is, which device it stands for, and
// where the node itself lives (the file system's device and the inode), so
// that a node made anew under the same name tells from the old one.
struct DeviceNode {
    enum class Kind { Missing, CharDevice, Other };
    Kind kind = Kind::Missing;
    DeviceNumber number; // a character device's numbers
    quint64 nodeFileSystem = 0;
    quint64 nodeInode = 0;
    friend bool operator==(const DeviceNode &, const DeviceNode &) = default;
};

// What the system says of a character device (Linux lists devices with
// hardware behind them under /sys/dev/char/<major>:<minor>).
struct CharDeviceListing {
    QString subsystem;           // "tty", "mem", ...; empty when the system does not list it
    bool hardwareBehind = false; // it has a `device` entry: a line, not a terminal alone
};

// A port on a serial device server: where to connect.
struct RemoteAddress {
    QString host; // a name, an IPv4 address, or an IPv6 address without its brackets
    quint16 port = 0;
    friend bool operator==(const RemoteAddress &, const RemoteAddress &) = default;
};

// How the operator sees a server's port: "studio-b:7001", "[::1]:7001".
QString remoteAddressText(const RemoteAddress &address);

// What the text of a link in the port directory means. A text that begins
// with a scheme ("rfc2217://") names a port on a serial device server; any
// other text is a path, as it always was.
struct LinkText {
    enum class Kind { Local, Remote, Malformed };
    Kind kind = Kind::Local;
    RemoteAddress remote; // for Remote
    QString why;          // for Malformed
};
LinkText judgeLinkText(const QString &text);

// Everything the decision for one port number needs, as found.
struct PortFacts {
    int portNumber = 0;
    QString shown;       // the port directory's entry, or the default device without one
    bool linked = false; // the port directory holds an entry for the number
    QString linkText;    // what the entry's link says itself, unresolved
    QString target;      // the real path behind every link; empty when it leads nowhere
    DeviceNode node;     // what `target` is
    CharDeviceListing listing;
    // The terminal the program runs in, if it has one.
    std::optional<DeviceNumber> controllingTerminal;
    // The process's descriptor (/proc/<pid>/fd/<n>) the link leads through
    // on its way to `target`; empty where it leads through none.
    QString throughProcess;
};

// Whether `path` names a descriptor of a process, /proc/<pid>/fd/<n>, which
// stands for the file that process holds open and for nothing once it no
// longer does.
bool isProcessDescriptor(const QString &path);

// The device path that a port opens, or the reason why there is none (no
// such device, not a serial line, ...). Only serial lines and the device side
// of pseudo-terminals qualify, decided from the device itself before anything
// is opened or locked: a stray link never leads to a plain file, the
// operator's own terminal, a pseudo-terminal's master or /dev/null.
struct PortDevice {
    QString path;  // set when the port maps to a usable device (for a remote port: the link's text)
    QString error; // set otherwise
    bool missing = false; // nothing at all stands behind the number
    DeviceNode node;      // the device that was checked
    // Where the device is opened: the process's descriptor the link leads
    // through, so that only the terminal that process holds can open; empty
    // to open `path` itself. The lock is always taken for `path`.
    QString openThrough;
    std::optional<RemoteAddress> remote; // set for a port on a serial device server
};
PortDevice judgePortDevice(const PortFacts &facts);

// Why the character device `number` is neither a serial line nor the device
// side of a pseudo-terminal, by what the system lists of it; empty when it
// is one of them.
QString whyNoSerialLine(DeviceNumber number, const CharDeviceListing &listing);

// Why the device that was opened is not the one that was checked (another
// device took the name in between); empty when it is the same.
QString whyNotTheDeviceChecked(const DeviceNode &checked, const DeviceNode &opened);

// Who may open a device: the group that owns it and whether that group may
// read and write it.
struct DeviceAccess {
    QString group; // empty when the group has no name
    bool groupMayReadAndWrite = false;
    bool superuserGroup = false; // the group of root (number 0)
    bool hasAdduser = false;     // Debian's adduser is installed
};

// What an operator who may not open a device can do about it: join the
// group that owns it, with adduser where the system has it and usermod
// elsewhere; empty where no group would help, or where joining it would give
// away far more than the device (root's own group).
QString howToGainAccess(const DeviceAccess &access);

} // namespace zelo
