#pragma once
// A clock whose time moves only when someone sleeps on it: tests and the emulated devices see
// exactly the waits the logic asked for, instantly.

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace lk {

class VirtualClock final : public IClock {
public:
    struct SleepRecord {
        std::uint64_t startMs;
        DWORD milliseconds;
    };

    void Sleep(DWORD milliseconds) override;
    std::uint64_t NowMs() override;

    // Moves time on without recording a sleep, as if the program had been busy elsewhere.
    void Advance(std::uint64_t milliseconds);
    std::vector<SleepRecord> Sleeps() const;
    void ClearSleeps();

private:
    mutable std::mutex mutex_;
    std::uint64_t nowMs_ = 0;
    std::vector<SleepRecord> sleeps_;
};

}  // namespace lk
