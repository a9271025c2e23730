// SPDX-License-Identifier: MIT
#include "serialdriver.h"

#include <QStringList>

#include <algorithm>

namespace zelo {

namespace {

// a / b to the nearest whole number, halves up, as the kernel rounds it.
qint64 roundedQuotient(qint64 a, qint64 b)
{
    return (a + b / 2) / b;
}

int rateOfDivisor(int baudBase, int divisor)
{
    return int(roundedQuotient(baudBase, divisor));
}

// The kernel's 8250 driver for ISA, platform ("serial8250"), PNP and PCI
// ("serial") ports.
const QStringList &serial8250Drivers()
{
    static const QStringList drivers = {QStringLiteral("serial8250"), QStringLiteral("serial")};
    return drivers;
}

// An 8250 port on a UART that divides its clock by the divisor alone.
bool dividesByWholeNumbers(const DeviceDriver &driver, const UartAnswer &uart)
{
    static const int types[] = {kUart8250,    kUart16450, kUart16550, kUart16550A, kUart16650,
                                kUart16650V2, kUart16750, kUart16654, kUart16850,  kUartNS16550A};
    return serial8250Drivers().contains(driver.name) &&
           std::ranges::find(types, uart.type) != std::end(types) &&
           (uart.flags & kUartMagicMultiplier) == 0 && uart.baudBase > 0;
}

} // namespace

DividedRate divideUartClock(int rate, int baudBase)
{
    if (rate <= 0 || baudBase <= 0)
        return {};
    // 1 and the register's limit are as far as a divisor goes.
    const int divisor =
        int(std::clamp<qint64>(roundedQuotient(baudBase, rate), 1, kLargestUartDivisor));
    return {divisor, rateOfDivisor(baudBase, divisor)};
}

int runningBaud(int reported, const DeviceDriver &driver, const std::optional<UartAnswer> &uart)
{
    if (reported <= 0)
        return 0;
    if (!uart || !dividesByWholeNumbers(driver, *uart))
        return reported;
    // 38400 stands for another rate, or a divisor of its own, where the
    // port was set up so (setserial spd_hi, spd_cust, ...).
    int rate = reported;
    if (reported == 38400) {
        switch (uart->flags & kUartSpeedMask) {
        case kUartCustomSpeed:
            if (uart->customDivisor > 0)
                return rateOfDivisor(uart->baudBase,
                                     std::min(uart->customDivisor, kLargestUartDivisor));
            break;
        case kUartSpeedHigh:
            rate = 57600;
            break;
        case kUartSpeedVeryHigh:
            rate = 115200;
            break;
        case kUartSpeedSuperHigh:
            rate = 230400;
            break;
        case kUartSpeedWarp:
            rate = 460800;
            break;
        default:
            break;
        }
    }
    return divideUartClock(rate, uart->baudBase).baud;
}

bool queuedCountBelievable(const DeviceDriver &driver)
{
    static const QStringList uartDrivers =
        serial8250Drivers() + QStringList{QStringLiteral("of_serial"),
                                          QStringLiteral("exar_serial"),
                                          QStringLiteral("dw-apb-uart")};
    return uartDrivers.contains(driver.name) || driver.bus == QLatin1String("usb-serial");
}

} // namespace zelo
