// SPDX-License-Identifier: MIT
#include "serialcontrol.h"

#include "localline.h"
#include "portlookup.h"
#include "queueloss.h"

#ifdef ZELO_UNIX_LINE
#include "remoteline.h"
#endif

#include <QScopedValueRollback>

#include <cstdio>

namespace zelo {

namespace {

QString settingText(LineMode::Refused what, const LineSettings &settings)
{
    switch (what) {
    case LineMode::Refused::BaudRate:
        return QStringLiteral("baud rate %1").arg(settings.baudRate);
    case LineMode::Refused::Parity:
        return QStringLiteral("parity %1").arg(QLatin1Char(settings.parity));
    case LineMode::Refused::DataBits:
        return QStringLiteral("%1 data bits").arg(settings.dataBits);
    case LineMode::Refused::StopBits:
        return QStringLiteral("%1 stop bits").arg(settings.stopBits);
    case LineMode::Refused::Nothing:
        break;
    }
    return {};
}

// "write on COM 1 failed: ...; 4088 queued bytes (about 584 frames) were
// thrown away": a failure and what the line lost with it.
QString withLoss(const QString &failure, const QString &lost)
{
    return lost.isEmpty() ? failure : failure + QStringLiteral("; ") + lost;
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
    : SerialControl(lineSource, LineDevice::system(), parent)
{}

SerialControl::SerialControl(LineClock::Source &lineSource, LineDevice &localDevice,
                             QObject *parent)
    : QObject(parent), m_lineClock(lineSource), m_localDevice(localDevice)
{
    m_lineWatch.setInterval(kLineWatchPeriod);
    connect(&m_lineWatch, &QTimer::timeout, this, [this] {
        SerialResult lost = checkLine();
        if (!lost.ok())
            m_lineLost = std::move(lost);
    });
}

SerialControl::~SerialControl()
{
    if (m_lineLost)
        reportRefusal(*m_lineLost);
    closeLine(Closing::InOrder);
}

bool SerialControl::PortOpen() const
{
    return m_line != nullptr;
}

SerialResult SerialControl::setPortOpen(bool open)
{
    if (!open) {
        closeLine(Closing::InOrder);
        return SerialResult::done();
    }
    if (m_line)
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
    if (m_line)
        return SerialResult::refused(portName(m_commPort) + QStringLiteral(" is open already"));
    std::unique_ptr<Line> line;
    QString why;
    if (device.remote) {
        Prepared opened = openRemote(*device.remote);
        line = std::move(opened.line);
        why = opened.why;
    } else {
        // A line that breaks while open closes the port, so PortOpen reads false.
        LocalLine::Opened opened =
            LocalLine::open(device, m_localDevice, [this] { closeLine(Closing::AfterFailure); });
        line = std::move(opened.line);
        why = opened.why;
    }
    if (!line) {
        const QString where = device.remote ? remoteAddressText(*device.remote) : device.path;
        return SerialResult::refused(
            QStringLiteral("%1 (%2) %3").arg(portName(m_commPort), where, why));
    }
    m_closedLine.reset();
    m_line = std::move(line);
    const SerialResult applied = apply(m_settings);
    if (!applied.ok()) {
        m_line->close();
        m_closedLine = std::move(m_line);
        return applied;
    }
    // A loss the watch found before this opening is history now: said
    // here, it cannot come back as a notice over the new line.
    if (m_lineLost) {
        reportRefusal(*m_lineLost);
        m_lineLost.reset();
    }
    m_lineWatch.start();
    return SerialResult::done();
}

SerialControl::Prepared SerialControl::openRemote(const RemoteAddress &server)
{
#ifdef ZELO_UNIX_LINE
    // A connection prepared for this number counts only for the server its
    // link still names.
    const auto prepared = m_prepared.find(m_commPort);
    if (prepared != m_prepared.end()) {
        Prepared taken = std::move(prepared->second);
        m_prepared.erase(prepared);
        if (taken.server == server)
            return taken;
    }
    RemoteLine::Opened opened = RemoteLine::open(server, m_settings);
    return {server, std::move(opened.line), opened.why};
#else
    return {server, nullptr,
            QStringLiteral("cannot be opened: ports on serial device servers "
                           "are not supported on this system")};
#endif
}

void SerialControl::prepareRemotePorts(int first, int last)
{
    forgetPreparedPorts();
#ifdef ZELO_UNIX_LINE
    std::vector<int> numbers;
    std::vector<RemoteAddress> servers;
    for (int number = first; number <= last; ++number) {
        const PortDevice device = resolvePortDevice(number);
        if (device.remote) {
            numbers.push_back(number);
            servers.push_back(*device.remote);
        }
    }
    std::vector<RemoteLine::Opened> opened = RemoteLine::openAll(servers, m_settings);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        m_prepared[numbers[i]] = {servers[i], std::move(opened[i].line), opened[i].why};
#else
    Q_UNUSED(first);
    Q_UNUSED(last);
#endif
}

void SerialControl::forgetPreparedPorts()
{
    m_prepared.clear();
}

SerialResult SerialControl::setCommPort(qint16 portNumber)
{
    if (!isPortNumber(portNumber))
        return SerialResult::refused(noPortNumber(QString::number(portNumber)));
    if (m_line && portNumber != m_commPort)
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
    if (m_line) {
        // The last frame goes out at the speed it was sent for.
        if (!m_lineClock.drain(m_line->descriptor()))
            reportUndrained(throwQueueAway());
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
    const LineMode mode = m_line->apply(settings);
    if (mode.refused != LineMode::Refused::Nothing)
        return SerialResult::refused(
            QStringLiteral("%1 cannot be set on %2: %3")
                .arg(settingText(mode.refused, settings), portName(m_commPort), mode.why));
    // The pace follows the speed the line really runs, as far as it says.
    LineSettings running = settings;
    if (mode.runningBaud > 0) {
        if (!runsAtRate(mode.runningBaud, settings.baudRate))
            return SerialResult::refused(
                QStringLiteral("baud rate %1 cannot be set on %2: the device runs %3 baud")
                    .arg(settings.baudRate)
                    .arg(portName(m_commPort))
                    .arg(mode.runningBaud));
        running.baudRate = mode.runningBaud;
    }
    m_lineClock.restart(running);
    return SerialResult::done();
}

SerialResult SerialControl::setOutput(const QString &oneCharacter)
{
    if (oneCharacter.size() != 1 || oneCharacter.at(0).unicode() > 0xFF)
        return SerialResult::refused(
            QStringLiteral("output must be one character with a code from 0 to 255"));
    if (!m_line)
        return SerialResult::refused(portName(m_commPort) + QStringLiteral(" is not open"));

    m_lineClock.beforeByte();
    const char byte = static_cast<char>(oneCharacter.at(0).unicode());
    const QString failure = m_line->writeByte(byte, m_lineClock);
    if (!failure.isEmpty())
        return failWhileOpen(failure);
    m_lineClock.byteWritten();
    return SerialResult::done();
}

SerialResult SerialControl::watchLine()
{
    if (m_lineLost) {
        SerialResult lost = std::move(*m_lineLost);
        m_lineLost.reset();
        return lost;
    }
    return checkLine();
}

SerialResult SerialControl::checkLine()
{
    if (!m_line)
        return SerialResult::done();
    const QString gone = m_line->gone();
    if (gone.isEmpty())
        return SerialResult::done();
    const QString where = m_line->where();
    const QString lost = closeLine(Closing::AfterFailure);
    return SerialResult::refused(withLoss(
        QStringLiteral("%1 (%2) closed: %3").arg(portName(m_commPort), where, gone), lost));
}

// Restoring the line's first mode changes its speed at once: in an orderly
// close the last frame must be on the wire before, or its tail goes out
// garbled. The kernel's close waits for the driver to empty its buffer, up
// to the driver's closing wait (30 s for many): what a failed line, or one
// that did not drain in time, still holds is thrown away first.
QString SerialControl::closeLine(Closing how)
{
    // A close that fails to restore the mode of a dead line reports an
    // error, which comes back here while the port still reads open.
    if (!m_line || m_closing)
        return {};
    const QScopedValueRollback closing(m_closing, true);
    m_lineWatch.stop();
    QString lost;
    if (how == Closing::AfterFailure)
        lost = throwQueueAway();
    else if (!m_lineClock.drain(m_line->descriptor()))
        reportUndrained(throwQueueAway());
    m_line->close();
    m_closedLine = std::move(m_line);
    m_lineClock.restart(m_settings);
    return lost;
}

QString SerialControl::throwQueueAway()
{
    return queueLossText(m_line->discardQueued(), m_lineClock.bytesHandedOver());
}

// Close, End and new settings show nothing on screen for a line that would
// not drain; what it held is said on standard error.
void SerialControl::reportUndrained(const QString &lost)
{
    if (!lost.isEmpty())
        reportRefusal(SerialResult::refused(QStringLiteral("%1 (%2) did not drain in time: %3")
                                                .arg(portName(m_commPort), m_line->where(), lost)));
}

SerialResult SerialControl::failWhileOpen(const QString &reason)
{
    const QString lost = closeLine(Closing::AfterFailure);
    return SerialResult::writeFailed(
        withLoss(QStringLiteral("write on %1 failed: %2").arg(portName(m_commPort), reason), lost),
        reason, lost);
}

QString SerialControl::devicePath() const
{
    return m_line ? m_line->where() : QString();
}

} // namespace zelo
