// SPDX-License-Identifier: MIT
#pragma once

#include "linesettings.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <chrono>

namespace zelo {

// How long one byte may wait for room in the driver's buffer before the port
// counts as stuck. A live line at the slowest rate drains far faster.
inline constexpr std::chrono::milliseconds kWriteWait{2000};

// What an operation of the serial layer came to: empty when it was done,
// otherwise why it was refused. Callers that ignore refusals say so with
// `ignoreRefusal(...)`.
struct [[nodiscard]] SerialResult {
    QString error;
    bool portMissing = false; // refused because nothing stands behind the port number

    bool ok() const { return error.isEmpty(); }
    static SerialResult done() { return {}; }
    static SerialResult refused(QString why) { return {std::move(why)}; }
    static SerialResult noSuchPort(QString why) { return {std::move(why), true}; }
};

inline void ignoreRefusal(const SerialResult &) {}

// Writes why an operation was refused as one line to standard error, for
// whoever started the program from a terminal or reads the journal.
void reportRefusal(const SerialResult &result);

// The serial control of the main window, `MSComm1`: the port number, the line
// settings and the open state of one serial port, and one-byte output.
// Reading PortOpen and CommPort never fails.
class SerialControl : public QObject
{
    Q_OBJECT

public:
    explicit SerialControl(QObject *parent = nullptr);
    ~SerialControl() override;

    // True exactly while the port is open. A port that failed while open (the
    // adapter pulled out, the far end hung up) reads false from the next
    // write on.
    bool PortOpen() const;
    // true: opens port CommPort with the current Settings; false: closes it.
    SerialResult setPortOpen(bool open);

    qint16 CommPort() const { return m_commPort; }
    // Takes effect at the next opening; refused while the port is open.
    SerialResult setCommPort(qint16 portNumber);

    QString Settings() const { return formatLineSettings(m_settings); }
    // Takes effect at once on an open port.
    SerialResult setSettings(const QString &text);

    // One character whose code is a byte value; the byte is handed to the
    // operating system before this returns. While the driver's buffer is
    // full it waits up to the write wait for room; a port that takes nothing
    // for that long, or reports an error, is closed.
    SerialResult setOutput(const QString &oneCharacter);
    void setWriteWait(std::chrono::milliseconds bound) { m_writeWait = bound; }

    // The device the open port runs on (empty while closed).
    QString devicePath() const;

private:
    SerialResult apply(const LineSettings &settings);
    SerialResult failWhileOpen(const QString &reason);

    QSerialPort m_port;
    QString m_devicePath;
    qint16 m_commPort = 1;
    LineSettings m_settings = kDefaultLineSettings;
    std::chrono::milliseconds m_writeWait = kWriteWait;
};

} // namespace zelo
