#include "platform/std/steady_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

// The poll cycle's waits are built from these sleeps; one that ends early would cut a wait the
// reader module relies on. The clock wakes early by what it has learned of the kernel's lateness,
// so the run of short sleeps lets it learn before the later ones are checked too.
TEST(SteadyClock, EverySleepLastsAtLeastAsLongAsAsked) {
    lk::SteadyClock clock;
    std::vector<lk::DWORD> sleeps{0, 1, 2, 5};
    sleeps.insert(sleeps.end(), 40, 1);
    sleeps.insert(sleeps.end(), {3, 0, 2});
    for (const lk::DWORD milliseconds : sleeps) {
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
