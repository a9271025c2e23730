// SPDX-License-Identifier: MIT
#include "localline.h"

#include "lineclock.h"
#include "portlookup.h"

#ifdef ZELO_UNIX_LINE
#include "linewrite.h"
#endif

namespace zelo {

namespace {

QSerialPort::Parity parityOf(char letter)
{
    switch (letter) {
    case 'e':
        return QSerialPort::EvenParity;
    case 'o':
        return QSerialPort::OddParity;
    case 'm':
        return QSerialPort::MarkParity;
    case 's':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

#ifdef ZELO_UNIX_LINE
// A descriptor kept open for the length of an opening.
struct HeldDescriptor {
    explicit HeldDescriptor(int held) : descriptor(held) {}
    ~HeldDescriptor() { closeDescriptor(descriptor); }
    HeldDescriptor(const HeldDescriptor &) = delete;
    HeldDescriptor &operator=(const HeldDescriptor &) = delete;
    const int descriptor;
};
#endif

} // namespace

LocalLine::Opened LocalLine::open(const PortDevice &device, LineDevice &answers,
                                  std::function<void()> broken)
{
    std::unique_ptr<LocalLine> line(new LocalLine(answers));
    QSerialPort &port = line->m_port;
    port.setReadBufferSize(0);
    port.setPortName(device.path);
    line->m_path = device.path;
#ifdef ZELO_UNIX_LINE
    // A link through a process's descriptor (the virtual head's) names the
    // terminal that process holds, where the terminal's number cannot: devpts
    // gives a number given out again the same device numbers and node. So the
    // terminal is opened through the descriptor first, which fails once the
    // process is gone or its master has hung up. While that is held open, the
    // number cannot be given out again: /dev/pts/N, which Qt Serial Port then
    // opens, locks under its own name and sets up, is that very terminal or
    // nothing, and the two are compared below to be sure.
    QString heldWhy;
    const HeldDescriptor held(
        device.openThrough.isEmpty() ? -1 : openTerminalAt(device.openThrough, heldWhy));
    if (!device.openThrough.isEmpty() && held.descriptor < 0)
        return {nullptr, QStringLiteral("cannot be opened: %1 leads nowhere now (%2)")
                             .arg(device.openThrough, heldWhy)};
#endif
    if (!port.open(QIODevice::WriteOnly))
        return {nullptr, QStringLiteral("cannot be opened: ") + line->whyNotOpened(device.path)};
#ifdef ZELO_UNIX_LINE
    // The path was checked, then opened: a device that took its name in
    // between (an adapter plugged in anew, with a new node) is one nobody
    // checked. A terminal number given out again passes this; only the hold
    // above tells it apart, and only for a link through a process.
    const DeviceNode opened = openedDeviceNode(port.handle());
    QString changed = whyNotTheDeviceChecked(device.node, opened);
    if (changed.isEmpty() && held.descriptor >= 0)
        changed = whyNotTheDeviceChecked(openedDeviceNode(held.descriptor), opened);
    if (!changed.isEmpty()) {
        port.close();
        return {nullptr, QStringLiteral("changed while it was opened: ") + changed};
    }
#endif
    line->m_driver = answers.driver(line->descriptor());
    port.setFlowControl(QSerialPort::NoFlowControl);
    // A device that vanishes while open reports it through Qt on its own.
    QObject::connect(&port, &QSerialPort::errorOccurred, &port,
                     [broken = std::move(broken)](QSerialPort::SerialPortError error) {
                         if (error == QSerialPort::ResourceError)
                             broken();
                     });
    return {std::move(line), {}};
}

QString LocalLine::whyNotOpened(const QString &path) const
{
    QString why = m_port.errorString();
#ifdef ZELO_UNIX_LINE
    // The first failure on a new machine: the device belongs to a group the
    // user is not in yet.
    if (m_port.error() == QSerialPort::PermissionError && writeDenied(path)) {
        const QString advice = howToGainAccess(deviceAccess(path));
        if (!advice.isEmpty())
            why += QStringLiteral("; ") + advice;
    }
#else
    Q_UNUSED(path);
#endif
    return why;
}

LineMode LocalLine::apply(const LineSettings &settings)
{
    using Refused = LineMode::Refused;
    const auto dataBits = static_cast<QSerialPort::DataBits>(settings.dataBits);
    const auto stopBits = settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    if (!m_port.setBaudRate(settings.baudRate))
        return refused(Refused::BaudRate, m_port.errorString());
    if (!m_port.setParity(parityOf(settings.parity)))
        return refused(Refused::Parity, m_port.errorString());
    if (!m_port.setDataBits(dataBits))
        return refused(Refused::DataBits, m_port.errorString());
    if (!m_port.setStopBits(stopBits))
        return refused(Refused::StopBits, m_port.errorString());
    // Some drivers take a mode without complaint and run another (a
    // pseudo-terminal drops parity and keeps eight data bits, some small
    // UARTs drop the second stop bit): what the device reports back is what
    // the line runs.
    LineMode mode;
    const std::optional<DriverMode> running = m_answers.mode(descriptor());
    if (!running)
        return mode;
    const bool parity = settings.parity != 'n';
    const bool oddOrMark = settings.parity == 'o' || settings.parity == 'm';
    const bool markOrSpace = settings.parity == 'm' || settings.parity == 's';
    if (running->parity != parity ||
        (parity && (running->oddParity != oddOrMark || running->stickParity != markOrSpace)))
        return refused(Refused::Parity, QStringLiteral("the device does not take it"));
    if (running->dataBits != settings.dataBits)
        return refused(Refused::DataBits, QStringLiteral("the device does not take them"));
    if (running->stopBits != settings.stopBits)
        return refused(Refused::StopBits, QStringLiteral("the device does not take them"));
    mode.runningBaud = runningBaud(running->baud, m_driver, m_answers.uart(descriptor()));
    return mode;
}

QString LocalLine::writeByte(char byte, LineClock &clock)
{
#ifdef ZELO_UNIX_LINE
    // Straight to the driver, so the frame is on the line in order even if
    // the program ends right after.
    return writeByteWithin(descriptor(), byte, clock);
#else
    const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(clock.stallLeft()).count();
    const bool sent = m_port.write(&byte, 1) == 1 && m_port.waitForBytesWritten(int(waitMs));
    return sent ? QString() : m_port.errorString();
#endif
}

QString LocalLine::gone()
{
#ifdef ZELO_UNIX_LINE
    return lineGone(descriptor());
#else
    // Qt Serial Port reports a vanished device itself (errorOccurred).
    return {};
#endif
}

int LocalLine::descriptor() const
{
#ifdef ZELO_UNIX_LINE
    return int(m_port.handle());
#else
    return -1;
#endif
}

std::optional<int> LocalLine::discardQueued()
{
#ifdef ZELO_UNIX_LINE
    // Counted before it goes, where the count is bytes at all; then straight
    // to the driver: a dead line's refusal must not come back as an error of
    // the port while it closes.
    const std::optional<int> queued =
        queuedCountBelievable(m_driver) ? m_answers.queuedOutput(descriptor()) : std::nullopt;
    m_answers.discardOutput(descriptor());
    return queued;
#else
    m_port.clear(QSerialPort::Output);
    return std::nullopt;
#endif
}

void LocalLine::close()
{
    m_port.close();
}

} // namespace zelo
