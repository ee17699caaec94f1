#include "platform/std/steady_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The poll cycle's waits are built from these sleeps; one that ends early would cut a wait the
// reader module relies on.
TEST(SteadyClock, EverySleepLastsAtLeastAsLongAsAsked) {
    lk::SteadyClock clock;
    for (const lk::DWORD milliseconds : {0u, 1u, 2u, 5u, 1u, 1u}) {
        const auto start = std::chrono::steady_clock::now();
        clock.Sleep(milliseconds);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(milliseconds))
            << milliseconds << " ms";
    }
    const std::uint64_t before = clock.NowMs();
    clock.Sleep(3);
    EXPECT_GE(clock.NowMs() - before, 3u);
}

}  // namespace
