/*
 * Checks the lock that allows one running instance per display. Constructing a SingleInstance
 * tries for the lock, Acquired and Refusal report the outcome, and destruction releases it, so a
 * scope in a test plays the part of a program's run.
 */
#include "app/linux/single_instance.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace lk {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/larkspur-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime_ = pattern;
    }
    void TearDown() override { fs::remove_all(runtime_); }

    fs::path runtime_;
};

TEST_F(SingleInstanceTest, TheFirstOfADisplayRunsTheNextIsRefusedUntilItEnds) {
    {
        const SingleInstance first(runtime_, ":0");
        ASSERT_TRUE(first.Acquired());
        // The same display named with its screen, and a second display.
        const SingleInstance second(runtime_, ":0.0");
        EXPECT_FALSE(second.Acquired());
        // Both objects live in this process, so the lock has to conflict even there, and the
        // holder named is the test's own pid.
        EXPECT_NE(second.Refusal().find("already running on display :0.0 (process " +
                                        std::to_string(getpid()) + ")"),
                  std::string::npos)
            << second.Refusal();
        const SingleInstance elsewhere(runtime_, ":1");
        EXPECT_TRUE(elsewhere.Acquired());
    }
    const SingleInstance afterwards(runtime_, ":0");
    EXPECT_TRUE(afterwards.Acquired()) << "the lock outlived its holder";
}

TEST_F(SingleInstanceTest, LockFileNames) {
    struct Case {
        const char* display;
        const char* file;
    };
    // The screen number after the colon is dropped and slashes become underscores, while the dot
    // in "org.xquartz" stays because it precedes the colon.
    const Case cases[] = {
        {":0", "larkspur-:0.lock"},
        {":0.1", "larkspur-:0.lock"},
        {"localhost:10.0", "larkspur-localhost:10.lock"},
        {"/tmp/launch-x/org.xquartz:0", "larkspur-_tmp_launch-x_org.xquartz:0.lock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SingleInstance::LockPath("/run/user/1000", c.display),
                  fs::path("/run/user/1000") / c.file)
            << c.display;
    }
}

TEST_F(SingleInstanceTest, NoRuntimeDirectoryTakesNoLock) {
    // Without a directory there is nothing to exclude by, so both succeed.
    const SingleInstance first("", ":0");
    const SingleInstance second("", ":0");
    EXPECT_TRUE(first.Acquired());
    EXPECT_TRUE(second.Acquired());
}

}  // namespace
}  // namespace lk
