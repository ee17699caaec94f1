#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"

namespace lk {
namespace {

TEST(ScopedPlatform, RefusesAPlatformWithoutAPartNamingEveryMissingOne) {
    SimPlatform sim = MakeSimPlatform();
    Platform parts = sim.Parts();
    parts.keyboard = nullptr;
    parts.statusDisplay = nullptr;
    EXPECT_EQ(MissingParts(parts), (std::vector<std::string>{"keyboard", "status display"}));
    try {
        const ScopedPlatform installed(parts);
        ADD_FAILURE() << "an incomplete platform was installed";
    } catch (const PlatformError& error) {
        EXPECT_EQ(std::string(error.what()), "the platform has no keyboard, status display");
    }
    EXPECT_EQ(
        MissingParts(Platform{}),
        (std::vector<std::string>{"keyboard", "window services", "clock", "reader driver",
                                  "status display", "dialog toolkit", "smart card", "notices"}));
    EXPECT_TRUE(MissingParts(sim.Parts()).empty());
}

TEST(ScopedPlatform, TheSeamsReachTheInstalledPartsAndANestedPlatformGivesThemBack) {
    SimPlatform outer = MakeSimPlatform();
    SimPlatform inner = MakeSimPlatform();
    const ScopedPlatform outerInstalled(outer.Parts());
    {
        const ScopedPlatform innerInstalled(inner.Parts());
        Sleep(5);
        ShowStatusText("inner");
        keybd_event('A', 0x1E, KEYEVENTF_EXTENDEDKEY, 0);
        EXPECT_EQ(&ReaderDriver(), &inner.reader);
        EXPECT_EQ(&DialogToolkitSlot::Get(), &inner.toolkit);
        ReportNotice({NoticeKind::kRouteLost, "inner"});
    }
    Sleep(7);
    ShowStatusText("outer");
    EXPECT_EQ(inner.clock.NowMs(), 5u);
    EXPECT_EQ(outer.clock.NowMs(), 7u);
    EXPECT_EQ(inner.display.CurrentText(), "inner");
    EXPECT_EQ(outer.display.CurrentText(), "outer");
    EXPECT_EQ(inner.keyboard.Events().size(), 1u);
    EXPECT_TRUE(outer.keyboard.Events().empty());
    EXPECT_EQ(&ReaderDriver(), &outer.reader);
    EXPECT_EQ(inner.notices.Texts(NoticeKind::kRouteLost), std::vector<std::string>{"inner"});
    EXPECT_TRUE(outer.notices.Reported().empty());
}

TEST(ScopedPlatform, TheSimulatedPlatformRunsOnTheClockAndTakesThePartsItIsGiven) {
    VirtualClock steady;
    RecordingStatusDisplay bar("bar");
    ScriptedToolkit screen;
    SimPlatform sim =
        MakeSimPlatform({.clock = &steady, .statusDisplay = &bar, .dialogToolkit = &screen});
    const Platform parts = sim.Parts();
    EXPECT_EQ(parts.clock, &steady);
    EXPECT_EQ(parts.statusDisplay, &bar);
    EXPECT_EQ(parts.dialogToolkit, &screen);
    steady.Advance(40);
    // The given clock already stands at 40 when the switch is set for 30, so the switch is due at
    // once. A desktop on another clock, one that had not moved, would still have no foreground
    // window.
    sim.desktop.ScheduleForegroundSwitch(30, sim.desktop.AddWindow({"w", "c", ""}));
    EXPECT_NE(sim.desktop.GetForegroundWindow(), nullptr) << "the desktop reads the given clock";
}

}  // namespace
}  // namespace lk
