// SPDX-License-Identifier: MIT
#include "localline.h"

#include "lineclock.h"
#include "portlookup.h"

#ifdef ZELO_UNIX_LINE
#include "linewrite.h"

#include <termios.h>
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

LineMode refused(LineMode::Refused what, QString why)
{
    return {what, std::move(why), 0};
}

} // namespace

LocalLine::Opened LocalLine::open(const PortDevice &device, std::function<void()> broken)
{
    std::unique_ptr<LocalLine> line(new LocalLine);
    QSerialPort &port = line->m_port;
    port.setReadBufferSize(0);
    port.setPortName(device.path);
    line->m_path = device.path;
    if (!port.open(QIODevice::WriteOnly))
        return {nullptr, QStringLiteral("cannot be opened: ") + line->whyNotOpened(device.path)};
#ifdef ZELO_UNIX_LINE
    // The path was checked, then opened: a device that took its name in
    // between (a re-plugged adapter, a terminal number given out again) is
    // one nobody checked.
    const QString changed = whyNotTheDeviceChecked(device.node, openedDeviceNode(port.handle()));
    if (!changed.isEmpty()) {
        port.close();
        return {nullptr, QStringLiteral("changed while it was opened: ") + changed};
    }
#endif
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
    LineMode mode;
#ifdef ZELO_UNIX_LINE
    // Some drivers take a mode without complaint and run another (a
    // pseudo-terminal drops parity and keeps eight data bits): what the
    // device reports back is what the line runs.
    termios running{};
    if (::tcgetattr(descriptor(), &running) == 0) {
        if (((running.c_cflag & PARENB) != 0) != (settings.parity != 'n'))
            return refused(Refused::Parity, QStringLiteral("the device does not take it"));
        const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        if ((running.c_cflag & CSIZE) != sizes[settings.dataBits - 5])
            return refused(Refused::DataBits, QStringLiteral("the device does not take them"));
    }
    mode.runningBaud = lineSpeed(descriptor());
#endif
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

void LocalLine::discardQueued()
{
#ifdef ZELO_UNIX_LINE
    // Straight to the driver: a dead line's refusal must not come back as
    // an error of the port while it closes.
    discardQueuedOutput(descriptor());
#else
    m_port.clear(QSerialPort::Output);
#endif
}

void LocalLine::close()
{
    m_port.close();
}

} // namespace zelo
