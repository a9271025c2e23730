// SPDX-License-Identifier: MIT
#include "serialcontrol.h"

#include "portlookup.h"

#include <QScopedValueRollback>

#include <cstdio>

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

} // namespace

void reportRefusal(const SerialResult &result)
{
    if (result.ok())
        return;
    QString line = result.error;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "zelo: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

SerialControl::SerialControl(QObject *parent) : SerialControl(LineClock::systemSource(), parent) {}

SerialControl::SerialControl(LineClock::Source &lineSource, QObject *parent)
    : QObject(parent), m_lineClock(lineSource)
{
    m_port.setReadBufferSize(0);
    // A line that breaks while open closes the port, so PortOpen reads false.
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ResourceError)
            closeLine(Closing::AfterFailure);
    });
}

SerialControl::~SerialControl()
{
    closeLine(Closing::InOrder);
}

bool SerialControl::PortOpen() const
{
    return m_port.isOpen();
}

SerialResult SerialControl::setPortOpen(bool open)
{
    if (!open) {
        closeLine(Closing::InOrder);
        return SerialResult::done();
    }
    if (m_port.isOpen())
        return SerialResult::done();

    const PortDevice device = resolvePortDevice(m_commPort);
    if (!device.error.isEmpty()) {
        const QString why = portName(m_commPort) + QStringLiteral(": ") + device.error;
        return device.missing ? SerialResult::noSuchPort(why) : SerialResult::refused(why);
    }
    return openChecked(device);
}

SerialResult SerialControl::openChecked(const PortDevice &device)
{
    if (m_port.isOpen())
        return SerialResult::refused(portName(m_commPort) + QStringLiteral(" is open already"));
    m_port.setPortName(device.path);
    m_devicePath = device.path;
    if (!m_port.open(QIODevice::WriteOnly))
        return SerialResult::refused(
            QStringLiteral("%1 (%2) cannot be opened: %3")
                .arg(portName(m_commPort), device.path, whyNotOpened(device.path)));
#ifdef ZELO_UNIX_LINE
    // The path was checked, then opened: a device that took its name in
    // between (a re-plugged adapter, a terminal number given out again) is
    // one nobody checked.
    const QString changed = whyNotTheDeviceChecked(device.node, openedDeviceNode(m_port.handle()));
    if (!changed.isEmpty()) {
        m_port.close();
        return SerialResult::refused(QStringLiteral("%1 (%2) changed while it was opened: %3")
                                         .arg(portName(m_commPort), device.path, changed));
    }
#endif
    const SerialResult applied = apply(m_settings);
    if (!applied.ok()) {
        m_port.close();
        return applied;
    }
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    return SerialResult::done();
}

QString SerialControl::whyNotOpened(const QString &path) const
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

SerialResult SerialControl::setCommPort(qint16 portNumber)
{
    if (!isPortNumber(portNumber))
        return SerialResult::refused(noPortNumber(QString::number(portNumber)));
    if (m_port.isOpen() && portNumber != m_commPort)
        return SerialResult::refused(
            QStringLiteral("close %1 before choosing another port").arg(portName(m_commPort)));
    m_commPort = portNumber;
    return SerialResult::done();
}

SerialResult SerialControl::setSettings(const QString &text)
{
    const auto parsed = parseLineSettings(text);
    if (const auto *why = std::get_if<QString>(&parsed))
        return SerialResult::refused(*why);
    const auto &settings = std::get<LineSettings>(parsed);
    if (m_port.isOpen()) {
        // The last frame goes out at the speed it was sent for.
        if (!m_lineClock.drain(descriptor()))
            discardOutput();
        const SerialResult applied = apply(settings);
        if (!applied.ok()) {
            ignoreRefusal(apply(m_settings));
            return applied;
        }
    }
    m_settings = settings;
    return SerialResult::done();
}

SerialResult SerialControl::apply(const LineSettings &settings)
{
    const auto dataBits = static_cast<QSerialPort::DataBits>(settings.dataBits);
    const auto stopBits = settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    if (!m_port.setBaudRate(settings.baudRate))
        return SerialResult::refused(QStringLiteral("baud rate %1 cannot be set on %2: %3")
                                         .arg(settings.baudRate)
                                         .arg(portName(m_commPort), m_port.errorString()));
    if (!m_port.setParity(parityOf(settings.parity)))
        return SerialResult::refused(QStringLiteral("parity %1 cannot be set on %2: %3")
                                         .arg(QLatin1Char(settings.parity))
                                         .arg(portName(m_commPort), m_port.errorString()));
    if (!m_port.setDataBits(dataBits))
        return SerialResult::refused(QStringLiteral("%1 data bits cannot be set on %2: %3")
                                         .arg(settings.dataBits)
                                         .arg(portName(m_commPort), m_port.errorString()));
    if (!m_port.setStopBits(stopBits))
        return SerialResult::refused(QStringLiteral("%1 stop bits cannot be set on %2: %3")
                                         .arg(settings.stopBits)
                                         .arg(portName(m_commPort), m_port.errorString()));
#ifdef ZELO_UNIX_LINE
    // Some drivers take a mode without complaint and run another (a
    // pseudo-terminal drops parity and keeps eight data bits): what the
    // device reports back is what the line runs.
    termios mode{};
    if (::tcgetattr(m_port.handle(), &mode) == 0) {
        if (((mode.c_cflag & PARENB) != 0) != (settings.parity != 'n'))
            return SerialResult::refused(
                QStringLiteral("parity %1 cannot be set on %2: the device does not take it")
                    .arg(QLatin1Char(settings.parity))
                    .arg(portName(m_commPort)));
        const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        if ((mode.c_cflag & CSIZE) != sizes[settings.dataBits - 5])
            return SerialResult::refused(
                QStringLiteral("%1 data bits cannot be set on %2: the device does not take them")
                    .arg(settings.dataBits)
                    .arg(portName(m_commPort)));
    }
#endif
    // The pace follows the speed the driver really runs, as far as it says.
    LineSettings running = settings;
#ifdef ZELO_UNIX_LINE
    if (const int speed = lineSpeed(descriptor()); speed > 0) {
        if (!runsAtRate(speed, settings.baudRate))
            return SerialResult::refused(
                QStringLiteral("baud rate %1 cannot be set on %2: the device runs %3 baud")
                    .arg(settings.baudRate)
                    .arg(portName(m_commPort))
                    .arg(speed));
        running.baudRate = speed;
    }
#endif
    m_lineClock.restart(running);
    return SerialResult::done();
}

SerialResult SerialControl::setOutput(const QString &oneCharacter)
{
    if (oneCharacter.size() != 1 || oneCharacter.at(0).unicode() > 0xFF)
        return SerialResult::refused(
            QStringLiteral("output must be one character with a code from 0 to 255"));
    if (!m_port.isOpen())
        return SerialResult::refused(portName(m_commPort) + QStringLiteral(" is not open"));

    m_lineClock.beforeByte();
    const char byte = static_cast<char>(oneCharacter.at(0).unicode());
#ifndef ZELO_UNIX_LINE
    const auto waitMs =
        std::chrono::ceil<std::chrono::milliseconds>(m_lineClock.stallLeft()).count();
    const bool sent = m_port.write(&byte, 1) == 1 && m_port.waitForBytesWritten(int(waitMs));
    const QString failure = sent ? QString() : m_port.errorString();
#else
    // Straight to the driver, so the frame is on the line in order even if
    // the program ends right after.
    const QString failure = writeByteWithin(descriptor(), byte, m_lineClock);
#endif
    if (!failure.isEmpty())
        return failWhileOpen(failure);
    m_lineClock.byteWritten();
    return SerialResult::done();
}

SerialResult SerialControl::watchLine()
{
#ifdef ZELO_UNIX_LINE
    if (!m_port.isOpen())
        return SerialResult::done();
    const QString gone = lineGone(descriptor());
    if (gone.isEmpty())
        return SerialResult::done();
    const QString device = m_devicePath;
    closeLine(Closing::AfterFailure);
    return SerialResult::refused(
        QStringLiteral("%1 (%2) closed: %3").arg(portName(m_commPort), device, gone));
#else
    // Qt Serial Port reports a vanished device itself (errorOccurred).
    return SerialResult::done();
#endif
}

// Restoring the line's first mode changes its speed at once: in an orderly
// close the last frame must be on the wire before, or its tail goes out
// garbled. The kernel's close waits for the driver to empty its buffer, up
// to the driver's closing wait (30 s for many): what a failed line, or one
// that did not drain in time, still holds is thrown away first.
void SerialControl::closeLine(Closing how)
{
    // A close that fails to restore the mode of a dead line reports an
    // error, which comes back here while the port still reads open.
    if (!m_port.isOpen() || m_closing)
        return;
    const QScopedValueRollback closing(m_closing, true);
    if (how == Closing::AfterFailure || !m_lineClock.drain(descriptor()))
        discardOutput();
    m_port.close();
    m_lineClock.restart(m_settings);
}

void SerialControl::discardOutput()
{
#ifdef ZELO_UNIX_LINE
    // Straight to the driver: a dead line's refusal must not come back as
    // an error of the port while it closes.
    discardQueuedOutput(descriptor());
#else
    m_port.clear(QSerialPort::Output);
#endif
}

int SerialControl::descriptor() const
{
#ifdef ZELO_UNIX_LINE
    return int(m_port.handle());
#else
    return -1;
#endif
}

SerialResult SerialControl::failWhileOpen(const QString &reason)
{
    closeLine(Closing::AfterFailure);
    return SerialResult::writeFailed(
        QStringLiteral("write on %1 failed: %2").arg(portName(m_commPort), reason), reason);
}

QString SerialControl::devicePath() const
{
    return m_port.isOpen() ? m_devicePath : QString();
}

} // namespace zelo
