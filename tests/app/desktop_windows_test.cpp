#include "app/desktop_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/notice_text.h"
#include "platform/sim/sim_platform.h"
#include "platform/wayland/toplevel_window_services.h"
#include "platform/wayland/wayland_connection.h"
#include "tests/platform/wayland/served_compositor.h"

namespace lk {
namespace {

OutputPolicy Targeting(std::string title) {
    OutputPolicy policy;
    policy.targetTitle = std::move(title);
    return policy;
}

TEST(DesktopWindows, ATargetOnADesktopWithoutAWindowListIsTold) {
    const ServedCompositor compositor;
    const auto connection = WaylandConnection::Connect();
    ASSERT_NE(connection, nullptr);
    ToplevelWindowServices windows(*connection);
    ASSERT_FALSE(windows.Available());
    SimPlatform sim = MakeSimPlatform();
    Platform parts = sim.Parts();
    parts.windowServices = &windows;
    const ScopedPlatform platform(parts);

    EXPECT_FALSE(DesktopListsWindows());
    TellIfNoWindowCanMatch(OutputPolicy{});
    EXPECT_TRUE(sim.notices.Reported().empty()) << "without a target nothing can fail to match";
    TellIfNoWindowCanMatch(Targeting("Notepad"));
    EXPECT_EQ(sim.notices.Reported(),
              (std::vector<Notice>{{NoticeKind::kNoWindowList, kNoWindowListText}}));
}

TEST(DesktopWindows, ADesktopThatListsItsWindowsHasNothingToTell) {
    SimPlatform sim = MakeSimPlatform();
    const ScopedPlatform platform(sim.Parts());
    EXPECT_TRUE(DesktopListsWindows()) << "even with no window open";
    TellIfNoWindowCanMatch(Targeting("Notepad"));
    EXPECT_TRUE(sim.notices.Reported().empty());
}

}  // namespace
}  // namespace lk
