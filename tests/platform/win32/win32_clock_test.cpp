#include "platform/win32/win32_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace lk {
namespace {

double MeasureSleepMs(Win32Clock& clock, DWORD milliseconds) {
    LARGE_INTEGER frequency;
    LARGE_INTEGER before;
    LARGE_INTEGER after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    clock.Sleep(milliseconds);
    QueryPerformanceCounter(&after);
    return static_cast<double>(after.QuadPart - before.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

// The key delay. Sleeps rounded up to the default 15.6 ms timer period would, one after the other,
// each end on a period boundary, about 15.6 ms apart, wherever the first one started. A busy
// machine may delay some sleeps, so only the quickest is held to the millisecond.
TEST(Win32Clock, TenMillisecondSleepsAreNotRoundedToTheTimerPeriod) {
    Win32Clock clock;
    clock.Sleep(10);
    std::vector<double> sleeps;
    for (int i = 0; i < 15; ++i) {
        sleeps.push_back(MeasureSleepMs(clock, 10));
    }
    std::sort(sleeps.begin(), sleeps.end());
    std::printf("10 ms sleeps took %.2f to %.2f ms, median %.2f ms\n", sleeps.front(),
                sleeps.back(), sleeps[sleeps.size() / 2]);
    EXPECT_GE(sleeps.front(), 9.9);
    EXPECT_LT(sleeps.front(), 13.0);
}

TEST(Win32Clock, NowFollowsTheSleepsAndNeverGoesBack) {
    Win32Clock clock;
    const std::uint64_t start = clock.NowMs();
    clock.Sleep(30);
    const std::uint64_t after = clock.NowMs();
    EXPECT_GE(after - start, 29u);
    EXPECT_LT(after - start, 1000u);
    EXPECT_GE(clock.NowMs(), after);
}

}  // namespace
}  // namespace lk
