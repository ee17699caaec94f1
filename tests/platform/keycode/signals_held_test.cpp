#include "platform/keycode/signals_held.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> g_handled{0};

void CountSignal(int) {
    g_handled.fetch_add(1);
}

// A stop signal that arrives while a call waits for its answer must wait for the answer too:
// handled inside the wait it would fail a key press that was already sent.
TEST(SignalsHeld, ASignalRaisedWhileHeldIsHandledOnceTheHoldEnds) {
    struct sigaction action {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGTERM, &action, &before), 0);
    g_handled = 0;
    {
        const lk::SignalsHeld held;
        ASSERT_EQ(raise(SIGTERM), 0);
        EXPECT_EQ(g_handled.load(), 0);
    }
    EXPECT_EQ(g_handled.load(), 1);
    // The thread's mask is as before: a signal now is handled at once.
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(g_handled.load(), 2);
    sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
