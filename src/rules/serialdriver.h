// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// What a serial device's driver says of the line, and how far to believe it.
// The serial layer reads the answers (termios, TIOCGSERIAL, sysfs); the
// decisions on them are here.
namespace zelo {

// Linux's answer to TIOCGSERIAL (struct serial_struct), as far as rates go.
// The numbers are the kernel's own, fixed for programs.
struct UartAnswer {
    int type = 0;          // the UART found: kUart16550A, ...
    int baudBase = 0;      // the UART's clock over 16: the rate of divisor 1
    int flags = 0;         // ASYNC_* flags
    int customDivisor = 0; // used for 38400 where kUartCustomSpeed is set
};

inline constexpr int kUart8250 = 1;
inline constexpr int kUart16450 = 2;
inline constexpr int kUart16550 = 3;
inline constexpr int kUart16550A = 4;
inline constexpr int kUart16650 = 6;
inline constexpr int kUart16650V2 = 7;
inline constexpr int kUart16750 = 8;
inline constexpr int kUart16C950 = 10;
inline constexpr int kUart16654 = 11;
inline constexpr int kUart16850 = 12;
inline constexpr int kUartNS16550A = 14;
inline constexpr int kUartXR17D15X = 21;
inline constexpr int kUartXR17V35X = 24;

inline constexpr int kUartSpeedHigh = 0x0010;        // ASYNC_SPD_HI: 38400 runs 57600
inline constexpr int kUartSpeedVeryHigh = 0x0020;    // ASYNC_SPD_VHI: 115200
inline constexpr int kUartSpeedSuperHigh = 0x1000;   // ASYNC_SPD_SHI: 230400
inline constexpr int kUartSpeedWarp = 0x1010;        // ASYNC_SPD_WARP: 460800
inline constexpr int kUartCustomSpeed = 0x0030;      // ASYNC_SPD_CUST: 38400 uses customDivisor
inline constexpr int kUartSpeedMask = 0x1030;        // ASYNC_SPD_MASK
inline constexpr int kUartMagicMultiplier = 0x10000; // ASYNC_MAGIC_MULTIPLIER

// The driver that runs a device and the bus it sits on, as sysfs lists them
// (/sys/dev/char/<major>:<minor>/device/driver and .../subsystem): "serial8250"
// on "platform", "serial" on "pnp" or "pci", "ftdi_sio" on "usb-serial",
// "cdc_acm" on "usb". Both empty where nothing is listed (a pseudo-terminal,
// an RFCOMM port).
struct DeviceDriver {
    QString name;
    QString bus;
};

// A UART's divisor: the whole number its clock is divided by.
inline constexpr int kLargestUartDivisor = 0xFFFF;

// What a UART with a whole-number divisor makes of a rate: the divisor
// nearest to baudBase / rate (1 to kLargestUartDivisor), and the rate that
// divisor gives, rounded to whole baud.
struct DividedRate {
    int divisor = 0;
    int baud = 0;
};
DividedRate divideUartClock(int rate, int baudBase);

// The rate the line runs, from the rate its driver reports (`reported`, 0
// where it says none) and what is known of the device; 0 where nothing says.
// The kernel's 8250 driver reports the rate asked for whenever it is in
// range, not the one its whole-number divisor makes: for an ordinary 16x50
// on that driver the divisor's rate is worked out. Ports with clock
// multipliers or fractional dividers of their own (16C950, Exar, the magic
// multiplier) and every other driver (USB adapters) report what they run.
int runningBaud(int reported, const DeviceDriver &driver, const std::optional<UartAnswer> &uart);

// Whether the driver's count of queued output (TIOCOUTQ) is bytes that wait:
// yes for the 8250 UART drivers and USB serial adapters; no for cdc-acm (a
// busy transfer counts 20 x 512), Bluetooth RFCOMM, pseudo-terminals (0
// however much they hold) and whatever else is unknown.
bool queuedCountBelievable(const DeviceDriver &driver);

} // namespace zelo
