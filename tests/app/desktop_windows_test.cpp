#include "app/desktop_windows.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-server-core.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/notice_text.h"
#include "platform/sim/sim_platform.h"
#include "platform/wayland/toplevel_window_services.h"
#include "platform/wayland/wayland_connection.h"

namespace lk {
namespace {

// A compositor that announces no globals at all, as GNOME's announces no window list, served on
// a thread of the test's own; the next WaylandConnection::Connect reaches it.
class BareCompositor {
public:
    BareCompositor() : display_(wl_display_create()) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            ADD_FAILURE() << "no socket pair";
            return;
        }
        wl_client_create(display_, ends[0]);
        // libwayland takes the socket from the environment, and forgets the variable.
        setenv("WAYLAND_SOCKET", std::to_string(ends[1]).c_str(), 1);
        thread_ = std::thread([this] { wl_display_run(display_); });
    }
    ~BareCompositor() {
        wl_display_terminate(display_);
        if (thread_.joinable()) {
            thread_.join();
        }
        wl_display_destroy(display_);
    }
    BareCompositor(const BareCompositor&) = delete;
    BareCompositor& operator=(const BareCompositor&) = delete;

private:
    wl_display* display_;
    std::thread thread_;
};

OutputPolicy Targeting(std::string title) {
    OutputPolicy policy;
    policy.targetTitle = std::move(title);
    return policy;
}

TEST(DesktopWindows, ATargetOnADesktopWithoutAWindowListIsTold) {
    const BareCompositor compositor;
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
