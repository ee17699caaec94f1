#pragma once
// The real clock: sleeps the calling thread and reads a monotonic clock.

#include <chrono>

#include "platform/clock.h"

namespace lk {

class SteadyClock final : public IClock {
public:
    void Sleep(DWORD milliseconds) override;
    std::uint64_t NowMs() override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace lk
