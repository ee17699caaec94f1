#include "platform/win32/win32_clock.h"

#include <timeapi.h>

namespace lk {

namespace {

// CreateWaitableTimerExW's flag for a timer that is not bound to the system timer's period
// (Windows 10 1803 and later); older systems reject it.
constexpr DWORD kCreateWaitableTimerHighResolution = 0x00000002;

// Waitable timers count in 100 ns units.
constexpr LONGLONG kUnitsPerMs = 10'000;
// The last stretch of every sleep, waited out on the performance counter: half a millisecond, more
// than the timer is late by, and at most a millisecond's rounding of the 1 ms timer period.
constexpr LONGLONG kSpinUnits = 5'000;

std::int64_t PerformanceCounter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

Win32Clock::Win32Clock() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    frequency_ = frequency.QuadPart;
    start_ = PerformanceCounter();
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, kCreateWaitableTimerHighResolution,
                                    TIMER_ALL_ACCESS);
    if (timer_ == nullptr) {
        periodRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
}

Win32Clock::~Win32Clock() {
    if (timer_ != nullptr) {
        CloseHandle(timer_);
    }
    if (periodRaised_) {
        timeEndPeriod(1);
    }
}

void Win32Clock::Sleep(DWORD milliseconds) {
    const std::int64_t deadline = PerformanceCounter() + milliseconds * frequency_ / 1000;
    // The timer may wake late by a fraction of a millisecond; 70 key delays a tick would add up.
    // So it wakes a little early and the rest is waited out on the counter. Yielding to other
    // threads there would hand the processor to whatever else is ready and lose it for longer.
    const LONGLONG waitUnits = milliseconds * kUnitsPerMs - kSpinUnits;
    if (waitUnits > 0) {
        WaitAbout(waitUnits);
    }
    while (PerformanceCounter() < deadline) {
        YieldProcessor();
    }
}

void Win32Clock::WaitAbout(LONGLONG units) {
    LARGE_INTEGER dueTime;
    dueTime.QuadPart = -units;  // negative: relative to now
    if (timer_ != nullptr && SetWaitableTimer(timer_, &dueTime, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(timer_, INFINITE);
    } else {
        ::Sleep(static_cast<DWORD>(units / kUnitsPerMs));
    }
}

std::uint64_t Win32Clock::NowMs() {
    const std::int64_t elapsed = PerformanceCounter() - start_;
    return static_cast<std::uint64_t>(elapsed / frequency_ * 1000 +
                                      elapsed % frequency_ * 1000 / frequency_);
}

}  // namespace lk
