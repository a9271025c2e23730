// SPDX-License-Identifier: MIT
#include "linedevice.h"

#ifdef ZELO_UNIX_LINE
#include "linewrite.h"
#include "portlookup.h"

#include <sys/stat.h>
#endif

namespace zelo {

namespace {

// The device itself, through the driver's calls and sysfs.
class SystemLineDevice final : public LineDevice
{
public:
#ifdef ZELO_UNIX_LINE
    std::optional<DriverMode> mode(int descriptor) override
    {
        return readDriverMode(descriptor);
    }
    std::optional<UartAnswer> uart(int descriptor) override
    {
        return readUartAnswer(descriptor);
    }
    // A failed fstat or a descriptor that is not a character device gives an empty DeviceDriver.
    // Otherwise the lookup goes by the device number in st_rdev.
    DeviceDriver driver(int descriptor) override
    {
        struct stat info {
        };
        if (::fstat(descriptor, &info) != 0 || !S_ISCHR(info.st_mode))
            return {};
        return deviceDriver(info.st_rdev);
    }
    std::optional<int> queuedOutput(int descriptor) override
    {
        return queuedOutputOf(descriptor);
    }
    // The flush's result is not checked, so a failed discard goes unreported.
    void discardOutput(int descriptor) override
    {
        discardQueuedOutput(descriptor);
    }
#else
    // Qt Serial Port alone runs the line here; nothing more is asked.
    std::optional<DriverMode> mode(int) override
    {
        // Without the Unix calls, every query answers nothing and the discard does nothing.
        return std::nullopt;
    }
    std::optional<UartAnswer> uart(int) override
    {
        return std::nullopt;
    }
    DeviceDriver driver(int) override
    {
        return {};
    }
    std::optional<int> queuedOutput(int) override
    {
        return std::nullopt;
    }
    void discardOutput(int) override {}
#endif
};

} // namespace

LineDevice &LineDevice::system()
{
    // One instance is shared by every caller; it is built on the first call and kept for the life
    // of the program.
    static SystemLineDevice device;
    return device;
}

} // namespace zelo
