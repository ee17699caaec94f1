/*
 * Checks how lock lights are followed from the LED events that arrive on a file. A socket pair
 * takes the place of the uinput file: the fixture writes event records into one end, and the
 * object under test reads the other on its own and keeps a mask of what is lit. That object is a
 * local of each test, so it is gone before TearDown closes the file it reads.
 */
#include "platform/uinput/lock_leds.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace lk {
namespace {

class LockLedsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends_), 0);
    }
    void TearDown() override {
        close(ends_[0]);
        close(ends_[1]);
    }

    // What the kernel writes to a uinput file when the compositor sets a light.
    void Light(unsigned led, bool on) { Send(EV_LED, led, on ? 1 : 0); }
    // The function has to return void, because ASSERT_EQ leaves it with a plain return.
    void Send(unsigned type, unsigned code, int value) {
        input_event event{};
        event.type = static_cast<__u16>(type);
        event.code = static_cast<__u16>(code);
        event.value = value;
        ASSERT_EQ(write(ends_[1], &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }

    int ends_[2] = {-1, -1};
};

TEST_F(LockLedsTest, TheLightsAreUnknownUntilTheFirstComesThenFollowEveryChange) {
    LockLeds leds(ends_[0]);
    EXPECT_EQ(leds.Lit(), std::nullopt);
    Send(EV_MSC, MSC_SCAN, 58);
    EXPECT_EQ(leds.Lit(), std::nullopt) << "an event other than a light tells nothing";
    Light(LED_CAPSL, true);
    // Lit() is asked right after the write, so its answer has to include events that were already
    // waiting.
    EXPECT_EQ(leds.Lit(), 1U << LED_CAPSL);
    Light(LED_NUML, true);
    Light(LED_CAPSL, false);
    Light(LED_SCROLLL, true);
    EXPECT_EQ(leds.Lit(), (1U << LED_NUML) | (1U << LED_SCROLLL));
}

TEST_F(LockLedsTest, ARecordSplitAcrossReadsIsPutTogether) {
    LockLeds leds(ends_[0]);
    input_event event{};
    event.type = EV_LED;
    event.code = LED_NUML;
    event.value = 1;
    const auto* bytes = reinterpret_cast<const char*>(&event);
    // Five bytes are less than one record. They must be kept until the rest comes, or every later
    // record would be read out of step.
    ASSERT_EQ(write(ends_[1], bytes, 5), 5);
    EXPECT_EQ(leds.Lit(), std::nullopt);
    ASSERT_EQ(write(ends_[1], bytes + 5, sizeof event - 5), static_cast<ssize_t>(sizeof event - 5));
    EXPECT_EQ(leds.Lit(), 1U << LED_NUML);
}

TEST_F(LockLedsTest, LightsAreReadAsTheyComeNotOnlyWhenAsked) {
    // The kernel keeps 16 unread events and loses them all with the 17th: the watcher must have
    // read them long before anyone asks.
    LockLeds leds(ends_[0]);
    for (int i = 0; i < 40; ++i) {
        Light(LED_CAPSL, i % 2 == 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Starts above zero so that the loop runs at least once. FIONREAD tells how many bytes wait
    // without taking any, so the test itself does not drain the socket.
    int unread = 1;
    while (unread > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(ioctl(ends_[0], FIONREAD, &unread), 0);
    }
    EXPECT_EQ(unread, 0) << "nothing read the lights while nobody asked";
    // The last of the 40 events has i = 39, which is odd and switches the light off.
    EXPECT_EQ(leds.Lit(), 0U);
}

}  // namespace
}  // namespace lk
