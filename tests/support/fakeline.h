// SPDX-License-Identifier: MIT
#pragma once

#include "lineclock.h"

#include <chrono>
#include <optional>
#include <thread>

// The line's time as a test sets it: a clock that moves only while the line
// clock sleeps (or the test lets time pass), and a driver that reports
// `reported` queued bytes until `clearsAfter` has passed, then none; with no
// `clearsAfter` the count never falls.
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

private:
    int m_count;
};
