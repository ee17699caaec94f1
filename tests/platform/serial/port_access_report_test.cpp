#include "platform/serial/port_access_report.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/serial/port_holders.h"
#include "platform/sim/recording_notices.h"
#include "tests/support/scratch_folder.h"

namespace lk {
namespace {

// A pseudo-terminal standing in for the module's port.
class PortAccessReportTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running on a port that is not there.
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        port_ = ptsname(master_);
    }
    void TearDown() override {
        // The check matters: holder_ is -1 without a child, and kill with -1 signals every process
        // the caller may signal. Waiting afterwards reaps the child.
        if (holder_ > 0) {
            kill(holder_, SIGKILL);
            waitpid(holder_, nullptr, 0);
        }
        close(master_);
    }

    // Starts a child that keeps the port open until the test ends.
    void StartHolder() {
        // The child reports through this pipe whether its open worked, so the test does not go on
        // before the port is held.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        holder_ = fork();
        if (holder_ == 0) {
            const int fd = open(port_.c_str(), O_RDWR | O_NOCTTY);
            (void)!write(ready[1], fd >= 0 ? "y" : "n", 1);
            // The child must never leave this branch, or it would run the rest of the tests a
            // second time. The loop is there because pause returns after a handled signal.
            for (;;) {
                pause();
            }
        }
        // With the parent's copy of the write end closed, a child that dies early ends the read
        // below, and held stays 'n'. With it open, the read would wait forever.
        close(ready[1]);
        char held = 'n';
        (void)!read(ready[0], &held, 1);
        close(ready[0]);
        ASSERT_EQ(held, 'y');
    }

    // The notices told so far, and forgets them.
    std::vector<Notice> TakeNotices() {
        std::vector<Notice> told = notices_.Reported();
        notices_.Clear();
        return told;
    }
    // The text of the one notice told so far.
    std::string Told() const {
        const std::vector<Notice> told = notices_.Reported();
        return told.size() == 1 ? told[0].text : "";
    }

    int master_ = -1;
    std::string port_;
    pid_t holder_ = -1;
    RecordingNotices notices_;
    PortAccessReport report_{notices_};
};

TEST_F(PortAccessReportTest, EachConditionIsToldOnceUntilThePortOpens) {
    for (int tick = 0; tick < 3; ++tick) {
        report_.OnOpenFailed(port_, EIO);
    }
    auto told = TakeNotices();
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0], (Notice{NoticeKind::kPortCondition,
                               "cannot open the reader's port " + port_ +
                                   ": Input/output error. Larkspur tries again every second.",
                               Notice::Phase::kBegun}));

    report_.OnOpenFailed(port_, ENOENT);
    report_.OnOpenFailed(port_, ENOENT);
    EXPECT_EQ(TakeNotices().size(), 1U) << "a new condition is told once";

    report_.OnOpened(port_);
    report_.OnOpened(port_);
    told = TakeNotices();
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0],
              (Notice{NoticeKind::kPortCondition, "the reader's port " + port_ + " is open now.",
                      Notice::Phase::kOver}));

    report_.OnOpenFailed(port_, ENOENT);
    EXPECT_EQ(TakeNotices().size(), 1U) << "the same condition again after an open is news";
}

TEST_F(PortAccessReportTest, NoPermissionSaysWhichGroupToJoinOrThatNoGroupHelps) {
    const group* dialout = getgrnam("dialout");
    if (dialout == nullptr || getuid() != 0) {
        GTEST_SKIP() << "needs the group dialout and root to give a file to it";
    }
    const ScratchFolder folder;
    const std::string port = folder.File("port-node");
    ASSERT_TRUE(std::ofstream(port).good());
    ASSERT_EQ(chown(port.c_str(), 0, dialout->gr_gid), 0);
    struct Case {
        mode_t mode;
        const char* told;
        const char* notTold;
    };
    const Case cases[] = {
        {0660,
         "The port belongs to the group dialout: add yourself to it with\n"
         "    sudo usermod -aG dialout $USER\nthen log out and in again.",
         "udev"},
        // Write only, as a terminal's group has it: joining the group would not help.
        {0620,
         "No group may open it: the udev rule that comes with larkspur "
         "(60-larkspur-reader.rules)",
         "usermod"},
        {0600, "No group may open it", "usermod"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(port.c_str(), c.mode), 0);
        report_.OnOpened(port);
        TakeNotices();
        report_.OnOpenFailed(port, EACCES);
        const std::string told = Told();
        EXPECT_NE(told.find(": Permission denied."), std::string::npos) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << std::oct << c.mode << ": " << told;
        EXPECT_EQ(told.find(c.notTold), std::string::npos) << std::oct << c.mode << ": " << told;
    }
}

TEST_F(PortAccessReportTest, ABusyPortNamesTheProcessesThatHoldIt) {
    StartHolder();
    const auto holders = ProcessesHolding(port_, getpid());
    ASSERT_EQ(holders.size(), 1U);
    EXPECT_EQ(holders[0].pid, holder_);

    report_.OnOpenFailed(port_, EBUSY);
    const std::string told = Told();
    EXPECT_NE(told.find("Device or resource busy"), std::string::npos) << told;
    EXPECT_NE(told.find("It is held by " + holders[0].command + " (process " +
                        std::to_string(holder_) + "). Close that program."),
              std::string::npos)
        << told;

    // The one asking is left out, and the holder is found by its device through any alias.
    EXPECT_TRUE(ProcessesHolding(port_, holder_).empty());
    EXPECT_TRUE(ProcessesHolding("/nonexistent/port", 0).empty());
}

}  // namespace
}  // namespace lk
