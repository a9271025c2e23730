// SPDX-License-Identifier: MIT
#pragma once

#include "portdirectory.h"
#include "serialdriver.h"

#include <QByteArray>
#include <QString>

#ifndef Q_OS_WIN
#include <sys/types.h>
#endif

// The serial layer's look at the system for a port number: the port
// directory named by the environment, the link in it, the device node, what
// sysfs lists of the device and the terminal the program runs in. The
// decisions on what it finds are the rules' (portdirectory.h).
namespace zelo {

// ${XDG_CONFIG_HOME:-$HOME/.config}/zelo/ports
QString portDirectory();

// <port directory>/COM<n>
QString portLinkPath(int portNumber);

// Looks up what stands behind port `portNumber` and judges it.
PortFacts findPortFacts(int portNumber);
PortDevice resolvePortDevice(int portNumber);

#ifndef Q_OS_WIN
// What the system lists of the character device `device`.
CharDeviceListing listCharDevice(dev_t device);

// The driver that runs the character device `device` and its bus, as sysfs
// lists them; empty where it lists none.
DeviceDriver deviceDriver(dev_t device);

// Why the character device `device` is neither a serial line nor the device
// side of a pseudo-terminal; empty when it is one of them.
QString whyNoSerialLine(dev_t device);

// The terminal this program runs in, if it has one, read from
// /proc/self/stat; terminalFromProcStat reads it from such a text.
std::optional<DeviceNumber> controllingTerminal();
std::optional<DeviceNumber> terminalFromProcStat(const QByteArray &stat);

// What the open descriptor `descriptor` is.
DeviceNode openedDeviceNode(int descriptor);

// Who may open the device at `path`.
DeviceAccess deviceAccess(const QString &path);

// Whether this program may not open the device at `path` for writing, as the
// system's permissions stand.
bool writeDenied(const QString &path);
#endif

} // namespace zelo
