#include "platform/win32/busy_device_notice.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/recording_notices.h"

namespace lk {
namespace {

// Every tick opens the module again: the condition is told when it begins and when it is over,
// never once a tick.
TEST(BusyDeviceNotice, AHeldModuleIsToldWhenItBeginsAndWhenItOpensAgain) {
    RecordingNotices notices;
    BusyDeviceNotice notice(notices);
    const Notice begun{NoticeKind::kPortCondition, BusyDeviceNotice::kText, Notice::Phase::kBegun};
    const Notice over{NoticeKind::kPortCondition, "", Notice::Phase::kOver};

    notice.OnOpenResult(FT_DEVICE_NOT_FOUND);
    notice.OnOpenResult(FT_OK);
    EXPECT_TRUE(notices.Reported().empty()) << "a module that is not held is no news";

    for (int tick = 0; tick < 3; ++tick) {
        notice.OnOpenResult(FT_DEVICE_NOT_OPENED);
    }
    EXPECT_EQ(notices.Reported(), std::vector<Notice>{begun});
    // Unplugged while held: the module is no longer held by anyone.
    notice.OnOpenResult(FT_DEVICE_NOT_FOUND);
    notice.OnOpenResult(FT_OK);
    EXPECT_EQ(notices.Reported(), (std::vector<Notice>{begun, over}));

    notice.OnOpenResult(FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(notices.Reported(), (std::vector<Notice>{begun, over, begun}));
}

}  // namespace
}  // namespace lk
