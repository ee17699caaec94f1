/*
 * Keeps a count of virtual milliseconds and a log of sleeps, both behind one mutex so that threads
 * can share the clock.
 */
#include "platform/sim/virtual_clock.h"

namespace lk {

void VirtualClock::Sleep(DWORD milliseconds) {
    const std::lock_guard lock(mutex_);
    // Logged before time moves, so startMs is when the wait began: sleeping 50 at time 100 logs
    // {100, 50} and leaves 150.
    sleeps_.push_back({nowMs_, milliseconds});
    nowMs_ += milliseconds;
}

std::uint64_t VirtualClock::NowMs() {
    const std::lock_guard lock(mutex_);
    return nowMs_;
}

void VirtualClock::Advance(std::uint64_t milliseconds) {
    const std::lock_guard lock(mutex_);
    nowMs_ += milliseconds;
}

std::vector<VirtualClock::SleepRecord> VirtualClock::Sleeps() const {
    const std::lock_guard lock(mutex_);
    return sleeps_;
}

void VirtualClock::ClearSleeps() {
    const std::lock_guard lock(mutex_);
    sleeps_.clear();
}

}  // namespace lk
