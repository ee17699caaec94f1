#include "platform/std/steady_clock.h"

#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace lk {

namespace {

// Linux lets a sleeping thread wake up to 50 us late by default, so that it can batch wake-ups.
// Every wait of a tick is a sleep of a few milliseconds, dozens of them per tick, and that slack
// would add up to a visible share of the tick. Slack is set per thread, so it is set on the
// thread that sleeps.
void LowerTimerSlackOfThisThread() {
#if defined(__linux__)
    thread_local const bool lowered = [] {
        constexpr unsigned long kSlackNs = 1;
        return prctl(PR_SET_TIMERSLACK, kSlackNs, 0, 0, 0) == 0;
    }();
    static_cast<void>(lowered);
#endif
}

}  // namespace

void SteadyClock::Sleep(DWORD milliseconds) {
    LowerTimerSlackOfThisThread();
    // sleep_until on the monotonic clock sleeps at least as long as asked, also when the sleep
    // is interrupted and resumed.
    std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                  std::chrono::milliseconds(milliseconds));
}

std::uint64_t SteadyClock::NowMs() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace lk
