#include "platform/win32/win32_clock.h"

#include <timeapi.h>

namespace lk {

namespace {

// CreateWaitableTimerExW's flag for a timer that is not bound to the system timer's period
// (Windows 10 1803 and later); older systems reject it.
constexpr DWORD kCreateWaitableTimerHighResolution = 0x00000002;

// The last stretch of every sleep, waited out on the performance counter.
constexpr DWORD kSpinMs = 1;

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
    // So it wakes a millisecond early and the rest is waited out by yielding to other threads.
    if (milliseconds > kSpinMs) {
        WaitAbout(milliseconds - kSpinMs);
    }
    while (PerformanceCounter() < deadline) {
        SwitchToThread();
    }
}

void Win32Clock::WaitAbout(DWORD milliseconds) {
    // Negative: relative to now, in 100 ns units.
    LARGE_INTEGER dueTime;
    dueTime.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10'000;
    if (timer_ != nullptr && SetWaitableTimer(timer_, &dueTime, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(timer_, INFINITE);
    } else {
        ::Sleep(milliseconds);
    }
}

std::uint64_t Win32Clock::NowMs() {
    const std::int64_t elapsed = PerformanceCounter() - start_;
    return static_cast<std::uint64_t>(elapsed / frequency_ * 1000 +
                                      elapsed % frequency_ * 1000 / frequency_);
}

}  // namespace lk
