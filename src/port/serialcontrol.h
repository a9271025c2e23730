// SPDX-License-Identifier: MIT
#pragma once

#include "line.h"
#include "lineclock.h"
#include "linedevice.h"
#include "linesettings.h"
#include "portdirectory.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace zelo {

// What an operation of the serial layer came to: empty when it was done,
// otherwise why it was refused. Callers that ignore refusals say so with
// `ignoreRefusal(...)`.
struct [[nodiscard]] SerialResult {
    QString error;
    bool portMissing = false; // refused because nothing stands behind the port number
    QString cause;            // for a failed write: what the line did, without the port
    QString lost;             // what the line still held and was thrown away; empty if nothing

    bool ok() const { return error.isEmpty(); }
    static SerialResult done() { return {}; }
    static SerialResult refused(QString why) { return {std::move(why), false, {}, {}}; }
    static SerialResult noSuchPort(QString why) { return {std::move(why), true, {}, {}}; }
    static SerialResult writeFailed(QString why, QString cause, QString lost)
    {
        return {std::move(why), false, std::move(cause), std::move(lost)};
    }
};

inline void ignoreRefusal(const SerialResult &) {}

// How often an open line is looked at for a hang-up while events run: an
// unplugged adapter's number stays taken while its device is held open, so
// one plugged back in soon would come back under another name.
inline constexpr std::chrono::milliseconds kLineWatchPeriod{100};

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
    // Reads the line's time and the driver's count from `lineSource`.
    explicit SerialControl(LineClock::Source &lineSource, QObject *parent = nullptr);
    // Also asks a local line's driver through `localDevice`.
    SerialControl(LineClock::Source &lineSource, LineDevice &localDevice,
                  QObject *parent = nullptr);
    ~SerialControl() override;

    // True exactly while the port is open. A port that failed while open (the
    // adapter pulled out, the far end hung up) reads false from the next
    // write or the next watchLine on.
    bool PortOpen() const;
    // true: opens port CommPort with the current Settings; false: closes it,
    // once the last frame is on the wire or the line has lagged the stall
    // bound behind it (LineClock::drain); what is still queued then is
    // thrown away.
    SerialResult setPortOpen(bool open);
    // The second half of opening: opens `device`, found and checked for port
    // CommPort, and refuses it if what opens is not the device checked.
    SerialResult openChecked(const PortDevice &device);

    // Looks up and connects to the ports on serial device servers among
    // `first` to `last` all at once, within one bound together; each is then
    // taken by its number's next opening. A scan so waits for the network
    // once, however many remote numbers it tries. Local numbers are left
    // alone.
    void prepareRemotePorts(int first, int last);
    // Closes the prepared connections no opening took.
    void forgetPreparedPorts();

    qint16 CommPort() const { return m_commPort; }
    // Takes effect at the next opening; refused while the port is open.
    SerialResult setCommPort(qint16 portNumber);

    QString Settings() const { return formatLineSettings(m_settings); }
    // Takes effect at once on an open port, after the last frame has
    // drained as for a close. A baud rate the device does not take, or runs
    // at another speed, is refused.
    SerialResult setSettings(const QString &text);

    // A frame begins: its bytes share one stall budget of the write wait.
    void beginFrame() { m_lineClock.beginFrame(); }
    // One character whose code is a byte value; the byte is handed to the
    // operating system before this returns, but no sooner than the line can
    // carry it (kBytesAheadOfTheWire). While the driver's buffer is full it
    // waits for room, taking the wait from the frame's stall budget; a port
    // that keeps it waiting past the budget, or reports an error, is closed
    // and what it still holds thrown away. So a stalled line holds a frame
    // up for the write wait at most.
    SerialResult setOutput(const QString &oneCharacter);
    void setWriteWait(std::chrono::milliseconds bound) { m_lineClock.setStallBound(bound); }
    const LineClock &lineClock() const { return m_lineClock; }

    // Says why the port closed when its line hung up or its device went
    // away while it stood idle; done while the line is there. The port
    // watches an open line on its own as well, while events run, so a dead
    // device is let go within kLineWatchPeriod; the reason then waits here
    // for the next call. Does not wait.
    SerialResult watchLine();

    // The device the open port runs on (empty while closed).
    QString devicePath() const;

private:
    SerialResult apply(const LineSettings &settings);
    SerialResult failWhileOpen(const QString &reason);
    SerialResult checkLine();
    enum class Closing { InOrder, AfterFailure };
    // Gives what the line still held and was thrown away, in words.
    QString closeLine(Closing how);
    QString throwQueueAway();
    void reportUndrained(const QString &lost);

    struct Prepared {
        RemoteAddress server;
        std::unique_ptr<Line> line;
        QString why;
    };
    Prepared openRemote(const RemoteAddress &server);

    std::unique_ptr<Line> m_line;
    std::map<int, Prepared> m_prepared; // by port number
    // A line may report its own failure from inside one of its calls: the
    // closed line lives on until the next one opens.
    std::unique_ptr<Line> m_closedLine;
    qint16 m_commPort = 1;
    LineSettings m_settings = kDefaultLineSettings;
    LineClock m_lineClock;
    LineDevice &m_localDevice;
    bool m_closing = false;
    QTimer m_lineWatch;
    std::optional<SerialResult> m_lineLost; // found by the watch, not yet said
};

} // namespace zelo
