#pragma once
// The clock on kernel32, sleeping to the millisecond. A plain Sleep waits for the system timer's
// next tick, 15.6 ms apart by default, which would stretch every 10 ms key delay to about 16 ms.
// So sleeps wait on a high-resolution waitable timer; where the system has none (before Windows 10
// 1803), the timer period is set to 1 ms for as long as the clock lives. Either may wake late by a
// fraction of a millisecond, so the last half millisecond is waited out on the performance counter.

#include <cstdint>

#include "platform/clock.h"

namespace lk {

class Win32Clock final : public IClock {
public:
    Win32Clock();
    ~Win32Clock() override;

    Win32Clock(const Win32Clock&) = delete;
    Win32Clock& operator=(const Win32Clock&) = delete;

    void Sleep(DWORD milliseconds) override;
    std::uint64_t NowMs() override;

    // True when sleeps use the high-resolution timer, false when they rely on the 1 ms period.
    bool HasHighResolutionTimer() const { return timer_ != nullptr; }

private:
    // Waits `units` of 100 ns on the timer, or whole milliseconds with the raised timer period; may
    // end a little late.
    void WaitAbout(LONGLONG units);

    HANDLE timer_ = nullptr;
    bool periodRaised_ = false;
    std::int64_t frequency_ = 1;
    std::int64_t start_ = 0;
};

}  // namespace lk
