// SPDX-License-Identifier: MIT
#pragma once

#include "serialdriver.h"

#include <optional>

namespace zelo {

// The mode a driver runs, as it reads back after a change.
struct DriverMode {
    int baud = 0; // the output speed as a number; 0 where the driver says none
    int dataBits = 8;
    int stopBits = 1;
    bool parity = false;
    bool oddParity = false;   // odd, or mark where stickParity
    bool stickParity = false; // mark or space
};

// What a local line asks of its device's driver beyond Qt Serial Port: the
// mode read back, the UART's own answer, what sysfs lists of the device, and
// the driver's queue of output. The system's asks the device; a test makes
// up hardware that cannot run here (a 16550, an FTDI adapter) over a real
// pseudo-terminal.
class LineDevice
{
public:
    virtual ~LineDevice() = default;

    // The mode the driver runs now; nothing where it cannot be read.
    virtual std::optional<DriverMode> mode(int descriptor) = 0;
    // The answer to TIOCGSERIAL; nothing for devices that give none (a
    // pseudo-terminal, most USB adapters).
    virtual std::optional<UartAnswer> uart(int descriptor) = 0;
    // The driver and bus sysfs lists for the device.
    virtual DeviceDriver driver(int descriptor) = 0;
    // The driver's count of queued output (TIOCOUTQ), whatever it means.
    virtual std::optional<int> queuedOutput(int descriptor) = 0;
    // Throws away the driver's queued output.
    virtual void discardOutput(int descriptor) = 0;

    static LineDevice &system();
};

} // namespace zelo
