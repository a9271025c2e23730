// SPDX-License-Identifier: MIT
#include "linesettings.h"
#include "serialdriver.h"

#include <QTest>

using namespace zelo;

// Lets QTest columns and QFETCH carry an optional UART answer, which the driver table needs for
// ports that give none.
Q_DECLARE_METATYPE(std::optional<UartAnswer>)

namespace {

// Builds the answer of a 16550A with the given clock base; flags and custom divisor default to 0,
// so no speed flag is set.
UartAnswer uart16550(int baudBase, int flags = 0, int customDivisor = 0)
{
    return {kUart16550A, baudBase, flags, customDivisor};
}

// The driver and bus pair of an on-board port, used in the rows where the running rate is worked
// out from the divisor.
const DeviceDriver kPlatform8250{QStringLiteral("serial8250"), QStringLiteral("platform")};

} // namespace

class TestSerialDriver : public QObject
{
    Q_OBJECT

private slots:
    void wholeNumberDivisorMakesItsOwnRate_data();
    void wholeNumberDivisorMakesItsOwnRate();
    void rateTheLineRunsByDriver_data();
    void rateTheLineRunsByDriver();
};

void TestSerialDriver::wholeNumberDivisorMakesItsOwnRate_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("baudBase");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("real");
    QTest::addColumn<bool>("taken"); // within 2 % of the rate asked

    // The usual PC UART: 1.8432 MHz over 16.
    QTest::newRow("100000: 15 % fast") << 100000 << 115200 << 1 << 115200 << false;
    // 115200 / 60000 = 1.92 rounds to divisor 2, so the line runs 57600, 4 % under the rate asked
    // and outside the 2 % rule.
    QTest::newRow("60000: 4 % slow") << 60000 << 115200 << 2 << 57600 << false;
    // 115200 / 76800 is exactly 1.5; the row requires it to round to 2, not 1.
    QTest::newRow("76800: halves round up") << 76800 << 115200 << 2 << 57600 << false;
    // 115200 / 12345 = 9.33 gives divisor 9, and 115200 / 9 = 12800, some 3.7 % fast.
    QTest::newRow("12345") << 12345 << 115200 << 9 << 12800 << false;
    QTest::newRow("9600") << 9600 << 115200 << 12 << 9600 << true;
    QTest::newRow("2400") << 2400 << 115200 << 48 << 2400 << true;
    QTest::newRow("50, the slowest") << 50 << 115200 << 2304 << 50 << true;
    QTest::newRow("115200, divisor 1") << 115200 << 115200 << 1 << 115200 << true;
    // 0.5 rounds up to divisor 1, so the line runs at the base itself, half the rate asked.
    QTest::newRow("230400: half a divisor, up to 1") << 230400 << 115200 << 1 << 115200 << false;
    // 115200 / 500000 rounds to 0; the divisor is raised to 1 rather than left at zero.
    QTest::newRow("500000: divisor 0, held at 1") << 500000 << 115200 << 1 << 115200 << false;
    // 115200 / 9700 = 11.88 rounds to 12; 9600 is within 2 % of 9700, so the rate counts as taken
    // although the line does not run exactly 9700.
    QTest::newRow("9700 runs 9600, 1 % slow") << 9700 << 115200 << 12 << 9600 << true;
    // Faster clocks of PCI cards and boards.
    QTest::newRow("921600 base: 460800") << 460800 << 921600 << 2 << 460800 << true;
    // 921600 / 100000 = 9.216 gives 9, and 921600 / 9 = 102400, 2.4 % fast, just past the bound.
    QTest::newRow("921600 base: 100000, 2.4 % fast") << 100000 << 921600 << 9 << 102400 << false;
    QTest::newRow("921600 base: 250000") << 250000 << 921600 << 4 << 230400 << false;
    QTest::newRow("1500000 base: 250000") << 250000 << 1500000 << 6 << 250000 << true;
    QTest::newRow("1500000 base: 1000000") << 1000000 << 1500000 << 2 << 750000 << false;
    // 1500000 / 13 is 115384.6, so the real rate is rounded to the nearest whole baud, 115385,
    // within 0.2 % of the rate asked.
    QTest::newRow("1500000 base: 115200") << 115200 << 1500000 << 13 << 115385 << true;
    QTest::newRow("1500000 base: 50") << 50 << 1500000 << 30000 << 50 << true;
    // A clock so fast that the slowest rate needs more than the register holds.
    QTest::newRow("divisor held at 0xFFFF") << 50 << 24000000 << 0xFFFF << 366 << false;
}

// A UART divides its clock by a whole number: the rate it runs is the one
// that number makes, and the 2 % rule applies to that.
void TestSerialDriver::wholeNumberDivisorMakesItsOwnRate()
{
    QFETCH(int, asked);
    QFETCH(int, baudBase);
    QFETCH(int, divisor);
    QFETCH(int, real);
    QFETCH(bool, taken);
    const DividedRate divided = divideUartClock(asked, baudBase);
    QCOMPARE(divided.divisor, divisor);
    QCOMPARE(divided.baud, real);
    // The 2 % rule is checked against the rate the divisor yields, not against the rate asked.
    QCOMPARE(runsAtRate(divided.baud, asked), taken);
}

void TestSerialDriver::rateTheLineRunsByDriver_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("bus");
    QTest::addColumn<std::optional<UartAnswer>>("uart");
    QTest::addColumn<int>("running");

    // An empty optional stands for a port that gave no answer to TIOCGSERIAL.
    const std::optional<UartAnswer> none;
    QTest::newRow("on-board 16550A") << 100000 << kPlatform8250.name << kPlatform8250.bus
                                     << std::optional(uart16550(115200)) << 115200;
    // The plain "serial" driver on a PNP bus gets the same treatment as the 8250: 60000 is asked,
    // divisor 2 runs 57600.
    QTest::newRow("PNP port") << 60000 << "serial"
                              << "pnp" << std::optional(uart16550(115200)) << 57600;
    // On this PCI card the base is 921600, so the same 100000 runs 102400.
    QTest::newRow("PCI card") << 100000 << "serial"
                              << "pci" << std::optional(uart16550(921600)) << 102400;
    QTest::newRow("8250 at a rate it makes") << 9600 << kPlatform8250.name << kPlatform8250.bus
                                             << std::optional(uart16550(115200)) << 9600;
    // Others that answer TIOCGSERIAL run what they report.
    QTest::newRow("USB adapter calling itself a 16550A")
        << 100000 << "ftdi_sio"
        << "usb-serial" << std::optional(uart16550(1500000)) << 100000;
    QTest::newRow("16C950, a clock multiplier of its own")
        << 100000 << "serial"
        << "pci" << std::optional(UartAnswer{kUart16C950, 115200, 0, 0}) << 100000;
    QTest::newRow("Exar, fractional divider")
        << 100000 << "exar_serial"
        << "pci" << std::optional(UartAnswer{kUartXR17V35X, 7812500, 0, 0}) << 100000;
    QTest::newRow("Exar type on the plain driver")
        << 100000 << "serial"
        << "pci" << std::optional(UartAnswer{kUartXR17D15X, 921600, 0, 0}) << 100000;
    // With the magic multiplier flag set, the reported speed is taken as it is, not worked out
    // again from the 115200 base.
    QTest::newRow("magic multiplier")
        << 100000 << kPlatform8250.name << kPlatform8250.bus
        << std::optional(uart16550(115200, kUartMagicMultiplier)) << 100000;
    // A UART type of 0 means no UART was found, so the report stands.
    QTest::newRow("no UART found") << 100000 << kPlatform8250.name << kPlatform8250.bus
                                   << std::optional(UartAnswer{0, 115200, 0, 0}) << 100000;
    QTest::newRow("pseudo-terminal") << 12345 << ""
                                     << "" << none << 12345;
    // A reported speed of 0 stays 0 instead of being divided.
    QTest::newRow("no speed reported")
        << 0 << kPlatform8250.name << kPlatform8250.bus << std::optional(uart16550(115200)) << 0;
    // setserial's ways to make 38400 another rate.
    QTest::newRow("spd_cust, divisor 7")
        << 38400 << kPlatform8250.name << kPlatform8250.bus
        << std::optional(uart16550(115200, kUartCustomSpeed, 7)) << 16457;
    // In the row above, the custom divisor 7 turns 38400 into 115200 / 7 = 16457; at 9600 the flag
    // changes nothing.
    QTest::newRow("spd_cust, another rate")
        << 9600 << kPlatform8250.name << kPlatform8250.bus
        << std::optional(uart16550(115200, kUartCustomSpeed, 7)) << 9600;
    // spd_hi makes 38400 run 57600, half the 115200 base.
    QTest::newRow("spd_hi") << 38400 << kPlatform8250.name << kPlatform8250.bus
                            << std::optional(uart16550(115200, kUartSpeedHigh)) << 57600;
    // spd_vhi makes 38400 run the base itself, 115200.
    QTest::newRow("spd_vhi") << 38400 << kPlatform8250.name << kPlatform8250.bus
                             << std::optional(uart16550(115200, kUartSpeedVeryHigh)) << 115200;
    // The spd_shi row expects 115200, no more than the base.
    QTest::newRow("spd_shi beyond the base")
        << 38400 << kPlatform8250.name << kPlatform8250.bus
        << std::optional(uart16550(115200, kUartSpeedSuperHigh)) << 115200;
    // spd_warp on a 921600 base expects 460800, half the base.
    QTest::newRow("spd_warp") << 38400 << kPlatform8250.name << kPlatform8250.bus
                              << std::optional(uart16550(921600, kUartSpeedWarp)) << 460800;
}

// Whose report is believed: the 8250 driver's speed is the rate asked for,
// so its divisor's rate is worked out; every other driver runs what it says.
void TestSerialDriver::rateTheLineRunsByDriver()
{
    QFETCH(int, reported);
    QFETCH(QString, driver);
    QFETCH(QString, bus);
    QFETCH(std::optional<UartAnswer>, uart);
    QFETCH(int, running);
    // runningBaud takes the reported speed, the driver and bus pair, and the UART answer; the last
    // column of the row is the rate it must return.
    QCOMPARE(runningBaud(reported, {driver, bus}, uart), running);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSerialDriver)
#include "tst_serialdriver.moc"
