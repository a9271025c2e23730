// SPDX-License-Identifier: MIT
#pragma once

#include "linesettings.h"

#include <QString>

#include <optional>

namespace zelo {

class LineClock;

// What became of new settings on a line: nothing refused, and the speed the
// line really runs at where it says; or the setting it would not take and why.
struct LineMode {
    enum class Refused { Nothing, BaudRate, Parity, DataBits, StopBits };
    Refused refused = Refused::Nothing;
    QString why;         // the device's or the server's answer, in the operator's terms
    int runningBaud = 0; // 0 where the line does not say what it runs
};

// The line refused `what`, for the reason `why`.
inline LineMode refused(LineMode::Refused what, QString why)
{
    return {what, std::move(why), 0};
}

// One opened serial line, whatever carries it: a device of this machine
// (LocalLine) or a port on a serial device server (RemoteLine). The serial
// control keeps the port number, the settings and the open state and speaks
// to its line only through this. Nothing here lets window events run.
class Line
{
public:
    virtual ~Line() = default;

    // Where the line runs, for messages: "/dev/ttyUSB0", "studio-b:7001".
    virtual QString where() const = 0;

    // Sets the mode and reads back what the line really runs.
    virtual LineMode apply(const LineSettings &settings) = 0;

    // Hands one byte on, waiting for room no longer than the clock's stall
    // budget allows; empty when it went out, otherwise why not.
    virtual QString writeByte(char byte, LineClock &clock) = 0;

    // Why the idle line is gone (it hung up, the device went away, the server
    // ended the connection); empty while it is there. Does not wait.
    virtual QString gone() = 0;

    // What the line's own count of queued output is read from (the
    // LineClock::Source's queuedInDriver); -1 where there is none.
    virtual int descriptor() const = 0;

    // Throws away what is still queued for the line, so a close need not
    // wait for a line that does not move. Gives how many bytes that was
    // where the line's count can be believed; nothing where it cannot tell
    // (a pseudo-terminal answers 0 however much it holds, some drivers
    // answer with a buffer size).
    virtual std::optional<int> discardQueued() = 0;

    // Releases the line; after this the object is only destroyed.
    virtual void close() = 0;
};

} // namespace zelo
