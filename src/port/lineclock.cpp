// SPDX-License-Identifier: MIT
#include "lineclock.h"

#ifdef ZELO_UNIX_LINE
#include "linewrite.h"
#endif

#include <algorithm>
#include <cstdint>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace zelo {

using namespace std::chrono;

namespace {

// The steady clock, a sleeping thread and the driver's own count.
class SystemSource final : public LineClock::Source
{
public:
    LineClock::TimePoint now() override { return steady_clock::now(); }
    void sleepFor(nanoseconds span) override
    {
#ifdef __linux__
        // The pace sleeps a byte's time or less, often: the kernel's default
        // timer slack (50 us) on each of them would add up to a slower line.
        const int slack = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        std::this_thread::sleep_for(span);
        if (slack > 0)
            ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0);
#else
        std::this_thread::sleep_for(span);
#endif
    }
    int queuedInDriver([[maybe_unused]] int descriptor) override
    {
#ifdef ZELO_UNIX_LINE
        return queuedOutputOf(descriptor).value_or(0);
#else
        return 0;
#endif
    }
    int waitForRoom([[maybe_unused]] int descriptor, [[maybe_unused]] nanoseconds timeout) override
    {
#ifdef ZELO_UNIX_LINE
        return waitForRoomOn(descriptor, timeout);
#else
        return 0;
#endif
    }
};

// However few bytes the driver still holds, a drain looks again no sooner.
constexpr milliseconds kShortestDrainLook{1};

} // namespace

nanoseconds byteTimeOnTheWire(const LineSettings &settings)
{
    const int bits = 1 + settings.dataBits + (settings.parity == 'n' ? 0 : 1) + settings.stopBits;
    return nanoseconds(std::int64_t(bits) * 1'000'000'000 / settings.baudRate);
}

LineClock::Source &LineClock::systemSource()
{
    static SystemSource source;
    return source;
}

LineClock::LineClock(Source &source)
    : m_source(source), m_byteTime(byteTimeOnTheWire(kDefaultLineSettings))
{}

void LineClock::restart(const LineSettings &settings)
{
    m_byteTime = byteTimeOnTheWire(settings);
    m_wireFreeAt = TimePoint{};
    m_written = 0;
}

void LineClock::setStallBound(milliseconds bound)
{
    m_stallBound = bound;
    m_stallLeft = bound;
}

// A pseudo-terminal passes bytes on at once whatever its baud rate, and a
// driver's buffer takes thousands of bytes: the pace comes from the account,
// or the log runs far ahead of the wire and a full buffer stalls a live line.
// The driver's count is not read here: believed no further than the account
// it could not move the pace, and believed further a driver that answers
// with a buffer size would hold every click for seconds. A line slower than
// its account fills the driver's buffer, and the stall budget covers that.
void LineClock::beforeByte()
{
    const TimePoint at = m_source.now();
    const nanoseconds ahead = m_wireFreeAt - at;
    const nanoseconds allowed = m_byteTime * kBytesAheadOfTheWire;
    if (ahead > allowed)
        m_source.sleepFor(ahead - allowed);
}

void LineClock::byteWritten()
{
    m_wireFreeAt = std::max(m_wireFreeAt, m_source.now()) + m_byteTime;
    ++m_written;
}

nanoseconds LineClock::wireTimeLeft() const
{
    return std::max(nanoseconds::zero(), nanoseconds(m_wireFreeAt - m_source.now()));
}

int LineClock::queuedWorth(int reported) const
{
    // Bytes go out one after the other, a byte time apart at the least: of
    // those handed over, only the ones the account lets end after
    // (now - stall bound) may still be waiting.
    const nanoseconds window = m_wireFreeAt - (m_source.now() - m_stallBound);
    if (reported <= 0 || window <= nanoseconds::zero())
        return 0;
    const auto mayWait = (window + m_byteTime - nanoseconds(1)) / m_byteTime;
    return int(std::min({std::int64_t(reported), std::int64_t(m_written), std::int64_t(mayWait)}));
}

nanoseconds LineClock::drainBound() const
{
    return wireTimeLeft() + m_stallBound;
}

bool LineClock::drain(int descriptor)
{
    for (;;) {
        // The wire's own time first: a UART's last bytes sit in its FIFO
        // where no driver count shows them.
        const nanoseconds wire = wireTimeLeft();
        if (wire > nanoseconds::zero()) {
            m_source.sleepFor(wire);
            continue;
        }
        const int reported = m_source.queuedInDriver(descriptor);
        const int worth = queuedWorth(reported);
        if (worth == 0)
            return reported <= 0;
        const nanoseconds untilGivenUp = m_wireFreeAt + m_stallBound - m_source.now();
        const nanoseconds look =
            std::max(nanoseconds(m_byteTime * worth), nanoseconds(kShortestDrainLook));
        m_source.sleepFor(std::max(std::min(look, untilGivenUp), nanoseconds(1)));
    }
}

} // namespace zelo
