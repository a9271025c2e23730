// SPDX-License-Identifier: MIT
#pragma once

#include "linesettings.h"

#include <chrono>

namespace zelo {

// How long the bytes of one frame may wait, all together, for room in the
// driver's buffer before the port counts as stuck; also how far behind its
// own pace a line may fall before a close stops waiting for it.
inline constexpr std::chrono::milliseconds kWriteWait{2000};

// How far output may run ahead of the wire, in bytes: one command frame. A
// single frame goes out at once; a burst of them goes at the line's own pace,
// so what the log shows as sent is at most one frame behind on the wire.
inline constexpr int kBytesAheadOfTheWire = 7;

// How long the line takes to carry one byte: start bit, data bits, parity
// bit and stop bits at the baud rate.
std::chrono::nanoseconds byteTimeOnTheWire(const LineSettings &settings);

// The line's time: when the wire is free, how long a byte may wait for room,
// and how long a close may wait for the last bytes. It keeps its own account
// of the bytes handed to the driver and the time the wire needs for each;
// a driver's count of queued bytes counts for no more than that account
// allows (see queuedWorth).
class LineClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // What the clock reads and how it waits. The system's source reads the
    // steady clock and the driver's output queue; a test feeds its own.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual TimePoint now() = 0;
        virtual void sleepFor(std::chrono::nanoseconds span) = 0;
        // The bytes the driver says it still holds for the line on `descriptor`.
        virtual int queuedInDriver(int descriptor) = 0;
        // Waits up to `timeout` for room to write on `descriptor`, on this
        // source's time: poll's revents (0 when the time ran out first), or
        // the negated errno when the wait itself failed.
        virtual int waitForRoom(int descriptor, std::chrono::nanoseconds timeout) = 0;
    };
    static Source &systemSource();

    explicit LineClock(Source &source = systemSource());

    Source &source() const { return m_source; }
    TimePoint now() const { return m_source.now(); }

    // Starts the account afresh: on open, on close and on new settings,
    // nothing is on the wire that this clock knows of.
    void restart(const LineSettings &settings);
    std::chrono::nanoseconds byteTime() const { return m_byteTime; }

    // Before a byte is handed over: waits until the wire is no more than
    // kBytesAheadOfTheWire bytes behind. Reads no driver count.
    void beforeByte();
    // A byte was handed to the driver.
    void byteWritten();
    // Bytes handed over since the account started.
    long long bytesHandedOver() const { return m_written; }
    // How long the wire still needs for what was handed over, by the account.
    std::chrono::nanoseconds wireTimeLeft() const;

    // The bytes of one frame share one stall budget of stallBound().
    void beginFrame() { m_stallLeft = m_stallBound; }
    std::chrono::milliseconds stallBound() const { return m_stallBound; }
    void setStallBound(std::chrono::milliseconds bound);
    std::chrono::nanoseconds stallLeft() const { return m_stallLeft; }
    void spendOnStall(std::chrono::nanoseconds waited) { m_stallLeft -= waited; }

    // What a driver's count of queued bytes is worth now: never more than
    // the bytes handed over since the account started that the wire, even
    // one lagging its pace by the stall bound, cannot have carried yet.
    // Some drivers answer with a buffer size instead (cdc-acm: 20 packets
    // per busy transfer; RFCOMM: its packet size), so the count alone is
    // never trusted.
    int queuedWorth(int reported) const;
    // The longest a close or new settings may wait for the line to drain:
    // the account's own wire time and the stall bound on top.
    std::chrono::nanoseconds drainBound() const;
    // Waits until the wire has carried what was handed over and the driver
    // holds nothing more that counts (queuedWorth), never past drainBound().
    // True when the line drained, false when the time ran out first.
    bool drain(int descriptor);

private:
    Source &m_source;
    std::chrono::nanoseconds m_byteTime;
    std::chrono::milliseconds m_stallBound = kWriteWait;
    std::chrono::nanoseconds m_stallLeft = kWriteWait;
    // When the wire will have carried every byte handed over so far.
    TimePoint m_wireFreeAt;
    // Bytes handed over since the account started.
    long long m_written = 0;
};

} // namespace zelo
