// SPDX-License-Identifier: MIT
#pragma once

#include "linesettings.h"
#include "linewrite.h"
#include "portdirectory.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <chrono>

namespace zelo {

// How long the bytes of one frame may wait, all together, for room in the
// driver's buffer before the port counts as stuck. Bytes never go out faster
// than the line carries them, so a live line never keeps them waiting.
inline constexpr std::chrono::milliseconds kWriteWait{2000};

// How far output may run ahead of the wire, in bytes: one command frame. A
// single frame goes out at once; a burst of them goes at the line's own pace,
// so what the log shows as sent is at most one frame behind on the wire.
inline constexpr int kBytesAheadOfTheWire = 7;

// How long the line takes to carry one byte: start bit, data bits, parity
// bit and stop bits at the baud rate.
std::chrono::nanoseconds byteTimeOnTheWire(const LineSettings &settings);

// What an operation of the serial layer came to: empty when it was done,
// otherwise why it was refused. Callers that ignore refusals say so with
// `ignoreRefusal(...)`.
struct [[nodiscard]] SerialResult {
    QString error;
    bool portMissing = false; // refused because nothing stands behind the port number
    QString cause;            // for a failed write: what the line did, without the port

    bool ok() const { return error.isEmpty(); }
    static SerialResult done() { return {}; }
    static SerialResult refused(QString why) { return {std::move(why), false, {}}; }
    static SerialResult noSuchPort(QString why) { return {std::move(why), true, {}}; }
    static SerialResult writeFailed(QString why, QString cause)
    {
        return {std::move(why), false, std::move(cause)};
    }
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
    // The second half of opening: opens `device`, found and checked for port
    // CommPort, and refuses it if what opens is not the device checked.
    SerialResult openChecked(const PortDevice &device);

    qint16 CommPort() const { return m_commPort; }
    // Takes effect at the next opening; refused while the port is open.
    SerialResult setCommPort(qint16 portNumber);

    QString Settings() const { return formatLineSettings(m_settings); }
    // Takes effect at once on an open port.
    SerialResult setSettings(const QString &text);

    // One character whose code is a byte value; the byte is handed to the
    // operating system before this returns, but no sooner than the line can
    // carry it (kBytesAheadOfTheWire). While the driver's buffer is full it
    // waits for room, taking the wait from `budget`; a port that keeps it
    // waiting past the budget, or reports an error, is closed. The bytes of
    // one frame share one budget, so a stalled line holds a frame up for the
    // write wait at most.
    SerialResult setOutput(const QString &oneCharacter, StallBudget &budget);
    // One byte with a budget of its own.
    SerialResult setOutput(const QString &oneCharacter);
    StallBudget stallBudget() const { return StallBudget(m_writeWait); }
    void setWriteWait(std::chrono::milliseconds bound) { m_writeWait = bound; }

    // The device the open port runs on (empty while closed).
    QString devicePath() const;

private:
    SerialResult apply(const LineSettings &settings);
    SerialResult failWhileOpen(const QString &reason);
    QString whyNotOpened(const QString &path) const;
    void keepPaceWithTheWire();

    QSerialPort m_port;
    QString m_devicePath;
    qint16 m_commPort = 1;
    LineSettings m_settings = kDefaultLineSettings;
    std::chrono::milliseconds m_writeWait = kWriteWait;
    // When the line will have carried every byte handed out so far.
    std::chrono::steady_clock::time_point m_wireFreeAt;
};

} // namespace zelo
