// SPDX-License-Identifier: MIT
#include "endingrequest.h"

#include <atomic>

namespace zelo {

namespace {

// Set once and never cleared; relaxed order is enough because the flag guards no other data.
std::atomic<bool> s_endingRequested{false};
// Stops the build where this atomic would need a lock, which a signal handler cannot take.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

} // namespace

void requestEnding() noexcept
{
    s_endingRequested.store(true, std::memory_order_relaxed);
}

bool endingRequested() noexcept
{
    return s_endingRequested.load(std::memory_order_relaxed);
}

} // namespace zelo
