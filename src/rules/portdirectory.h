// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

#ifndef Q_OS_WIN
#include <sys/types.h>
#endif

// How a port number (COM 1, COM 2, ...) becomes a device. On Unix a link
// named COM<n> in the port directory wins; without one, COM n is
// /dev/ttyUSB<n-1>, so the usual USB adapter is COM 1 with no set-up.
namespace zelo {

inline constexpr int kLowestPortNumber = 1;
inline constexpr int kHighestPortNumber = 255;

bool isPortNumber(int number);

// How the operator sees port `number`: "COM 3".
QString portName(int number);

// The one wording for a number or text that is no port number, naming the
// range: "0 is no port number (1 to 255)".
QString noPortNumber(const QString &shown);

// ${XDG_CONFIG_HOME:-$HOME/.config}/zelo/ports
QString portDirectory();

// <port directory>/COM<n>
QString portLinkPath(int portNumber);

// The device path that port `portNumber` opens, or the reason why there is
// none (no such device, not a serial line, ...). Only serial lines and the
// device side of pseudo-terminals qualify, decided from the device itself
// before anything is opened or locked: a stray link never leads to a plain
// file, the operator's own terminal, a pseudo-terminal's master or /dev/null.
struct PortDevice {
    QString path;         // set when the port maps to a usable device
    QString error;        // set otherwise
    bool missing = false; // nothing at all stands behind the number
};
PortDevice resolvePortDevice(int portNumber);

// The name of the lock file that the serial layer makes for a device, in the
// system's lock folder: "LCK..pts_3" for /dev/pts/3. It must fit in one
// file name.
QString lockFileName(const QString &devicePath);
inline constexpr int kLongestLockFileName = 255;

#ifndef Q_OS_WIN
// Why the character device `device` is neither a serial line nor the device
// side of a pseudo-terminal; empty when it is one of them.
QString whyNoSerialLine(dev_t device);
#endif

} // namespace zelo
