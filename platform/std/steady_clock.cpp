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
    // Some thread libraries wake a sleeper early (MinGW's can return from a 1 ms sleep after a
    // microsecond), and a wait of the reader link must never be cut short: sleep again until the
    // monotonic clock has passed the deadline.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_until(deadline);
    }
}

std::uint64_t SteadyClock::NowMs() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace lk
