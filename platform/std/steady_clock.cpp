#include "platform/std/steady_clock.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace lk {

namespace {

using Clock = std::chrono::steady_clock;
using Microseconds = std::chrono::microseconds;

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

// Even without slack the kernel wakes a sleeper late: tens of microseconds on bare metal, a
// hundred or more in a virtual machine, on each of the dozens of waits of a tick. So a sleep asks
// to wake that much before its deadline, as this thread's recent wake-ups have shown it, and
// spins through the rest. The margin is capped: a sleeper that was preempted for milliseconds
// says nothing about the timer, and a long spin would cost more than the lateness it saves.
constexpr Microseconds kMaxWakeMargin{300};

struct WakeMargin {
    Microseconds value{0};

    // Moves an eighth of the way towards the lateness just seen.
    void Learn(Clock::duration lateness) {
        const auto seen =
            std::min(std::chrono::duration_cast<Microseconds>(lateness), kMaxWakeMargin);
        value += (seen - value) / 8;
    }
};

thread_local WakeMargin wakeMargin;

}  // namespace

void SteadyClock::Sleep(DWORD milliseconds) {
    LowerTimerSlackOfThisThread();
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    const auto wakeAt = deadline - wakeMargin.value;
    // Some thread libraries wake a sleeper early (MinGW's can return from a 1 ms sleep after a
    // microsecond), so the sleep repeats until its wake-up time has passed.
    if (Clock::now() < wakeAt) {
        while (Clock::now() < wakeAt) {
            std::this_thread::sleep_until(wakeAt);
        }
        wakeMargin.Learn(Clock::now() - wakeAt);
    }
    // A wait of the reader link must never be cut short.
    while (Clock::now() < deadline) {
    }
}

std::uint64_t SteadyClock::NowMs() {
    const auto elapsed = Clock::now() - start_;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace lk
