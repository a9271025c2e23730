// SPDX-License-Identifier: MIT
#pragma once

#include "lineclock.h"
#include "linedevice.h"

#include <chrono>
#include <optional>
#include <thread>

// The line's time as a test sets it: a clock that moves only while the line
// clock sleeps or waits for room (or the test lets time pass), and a driver
// that reports `reported` queued bytes until `clearsAfter` has passed, then
// none; with no `clearsAfter` the count never falls. Waiting for room asks
// the real device whether it is ready now; when it is not, the whole wait
// passes on this clock at once.
class FakeLineTime : public zelo::LineClock::Source
{
public:
    using TimePoint = zelo::LineClock::TimePoint;
    using nanoseconds = std::chrono::nanoseconds;

    TimePoint now() override { return m_now; }
    void sleepFor(nanoseconds span) override
    {
        m_now += span;
        slept += span;
    }
    int queuedInDriver(int) override
    {
        ++countsRead;
        return m_now < m_clearsAt ? m_reported : 0;
    }
    int waitForRoom(int descriptor, nanoseconds timeout) override
    {
        const int now = zelo::LineClock::systemSource().waitForRoom(descriptor, nanoseconds(0));
        if (now == 0)
            m_now += timeout;
        return now;
    }

    void pass(nanoseconds span) { m_now += span; }
    void report(int count, std::optional<nanoseconds> clearsAfter = std::nullopt)
    {
        m_reported = count;
        m_clearsAt = clearsAfter ? m_now + *clearsAfter : TimePoint::max();
    }

    nanoseconds slept{0}; // all that the line clock slept so far
    int countsRead = 0;   // how often the driver was asked

private:
    TimePoint m_now = TimePoint(std::chrono::hours(1));
    int m_reported = 0;
    TimePoint m_clearsAt = TimePoint::max();
};

// A driver that reports `count` queued bytes whatever it holds, as cdc-acm
// does while a transfer is busy, on the real clock.
class OverReportingDriver : public zelo::LineClock::Source
{
public:
    using TimePoint = zelo::LineClock::TimePoint;

    explicit OverReportingDriver(int count) : m_count(count) {}

    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleepFor(std::chrono::nanoseconds span) override { std::this_thread::sleep_for(span); }
    int queuedInDriver(int) override { return m_count; }
    int waitForRoom(int descriptor, std::chrono::nanoseconds timeout) override
    {
        return zelo::LineClock::systemSource().waitForRoom(descriptor, timeout);
    }

private:
    int m_count;
};

// A device as a test makes it up over a real one (a pseudo-terminal): the
// driver sysfs lists and the UART's answer are the test's; the mode read
// back is the real device's, less the second stop bit where `dropsStopBits`;
// the driver counts `queued` bytes until its queue is thrown away.
class MadeUpDevice : public zelo::LineDevice
{
public:
    MadeUpDevice(zelo::DeviceDriver listed, std::optional<zelo::UartAnswer> answer)
        : listedDriver(std::move(listed)), uartAnswer(answer)
    {}

    std::optional<zelo::DriverMode> mode(int descriptor) override
    {
        auto running = system().mode(descriptor);
        if (running && dropsStopBits)
            running->stopBits = 1;
        return running;
    }
    std::optional<zelo::UartAnswer> uart(int) override { return uartAnswer; }
    zelo::DeviceDriver driver(int) override { return listedDriver; }
    std::optional<int> queuedOutput(int) override { return queued; }
    void discardOutput(int descriptor) override
    {
        system().discardOutput(descriptor);
        queued = 0;
    }

    zelo::DeviceDriver listedDriver;
    std::optional<zelo::UartAnswer> uartAnswer;
    bool dropsStopBits = false;
    int queued = 0;
};
