/*
 * Checks that the simulated desktop behaves like the Win32 window calls it stands in for.
 * AddWindow takes title, class and text, plus a parent for child windows, and returns the handle
 * that the enumeration, text and foreground calls work with. Text requests and activation requests
 * are recorded, so tests can check what was asked as well as what came back. Scheduled foreground
 * switches follow a virtual clock, either passed in or installed, so no test waits in real time.
 */
#include "platform/sim/sim_desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/virtual_clock.h"

namespace {

using lk::HWND;
using lk::LPARAM;
using lk::SimDesktop;

// Collects the windows an enumeration offers and stops after `limit` of them.
struct Visit {
    std::vector<HWND> seen;
    std::size_t limit = 1000;

    // A plain function pointer cannot carry state, so the Visit travels through the LPARAM and is
    // cast back here. It has to stay alive and in place until the enumeration returns.
    static lk::BOOL Callback(HWND window, LPARAM parameter) {
        auto* visit = reinterpret_cast<Visit*>(parameter);
        visit->seen.push_back(window);
        // The window is stored before the check, so the one that reaches the limit is still in the
        // list: with a limit of 2, the second call returns FALSE and two windows have been seen.
        return visit->seen.size() < visit->limit ? TRUE : FALSE;
    }
    LPARAM Parameter() { return reinterpret_cast<LPARAM>(this); }
};

TEST(SimDesktop, EnumeratesInCreationOrderAndStopsWhenTheCallbackSaysSo) {
    SimDesktop desktop;
    const HWND first = desktop.AddWindow({"first", "A", ""});
    const HWND child = desktop.AddWindow({"child", "B", ""}, first);
    const HWND second = desktop.AddWindow({"second", "A", ""});
    const HWND grandchild = desktop.AddWindow({"grandchild", "C", ""}, child);
    const HWND laterChild = desktop.AddWindow({"later child", "B", ""}, first);

    Visit all;
    EXPECT_EQ(desktop.EnumWindows(&Visit::Callback, all.Parameter()), TRUE);
    // Windows with a parent are left out here, whatever their depth.
    EXPECT_EQ(all.seen, (std::vector<HWND>{first, second}));

    Visit inside;
    desktop.EnumChildWindows(first, &Visit::Callback, inside.Parameter());
    // The search for children goes down to grandchildren and leaves out `second`, which has no
    // parent.
    EXPECT_EQ(inside.seen, (std::vector<HWND>{child, grandchild, laterChild}));

    Visit stopped;
    stopped.limit = 2;
    // The FALSE of the callback becomes the result of the enumeration.
    EXPECT_EQ(desktop.EnumChildWindows(first, &Visit::Callback, stopped.Parameter()), FALSE);
    EXPECT_EQ(stopped.seen, (std::vector<HWND>{child, grandchild}));
}

TEST(SimDesktop, TextCallsKeepTheBufferRules) {
    SimDesktop desktop;
    const HWND window = desktop.AddWindow({"Notepad", "Edit", "contents"});
    const HWND untitled = desktop.AddWindow({"", "", ""});

    char buffer[8];
    // The size counts the terminating zero, so 5 leaves room for 4 characters, and 8 is just
    // enough for the 7 of "Notepad".
    EXPECT_EQ(desktop.GetWindowTextA(window, buffer, 5), 4);
    EXPECT_STREQ(buffer, "Note");
    EXPECT_EQ(desktop.GetWindowTextA(window, buffer, 8), 7);
    EXPECT_STREQ(buffer, "Notepad");
    // A size of 1 has room for the terminator only. A size of 0 must not touch the buffer at all,
    // which the 'x' below shows.
    EXPECT_EQ(desktop.GetClassNameA(window, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'x';
    EXPECT_EQ(desktop.GetWindowTextA(window, buffer, 0), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(desktop.GetWindowTextA(untitled, buffer, 8), 0);
    EXPECT_STREQ(buffer, "");

    char text[6] = {};
    lk::DWORD_PTR copied = 0;
    // The return value only tells whether the window answered; the length comes back through
    // `copied`. Of "contents", 5 characters and the terminator fit into 6 bytes.
    EXPECT_NE(
        desktop.SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                    SMTO_ABORTIFHUNG, 100, &copied),
        0);
    EXPECT_EQ(copied, 5u);
    EXPECT_STREQ(text, "conte");
}

TEST(SimDesktop, HungWindowTimesOutAndTheRequestIsRecorded) {
    SimDesktop desktop;
    const HWND window = desktop.AddWindow({"t", "c", "text"});
    desktop.SetHung(window, true);

    char text[16] = {};
    // A start value that no answer would give, so the check below can tell that a timeout leaves
    // the variable alone.
    lk::DWORD_PTR copied = 99;
    EXPECT_EQ(
        desktop.SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                    SMTO_ABORTIFHUNG, 300, &copied),
        0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(copied, 99u);
    // The request is recorded although it was not answered, with the flags and timeout the caller
    // gave.
    const auto requests = desktop.TextRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, window);
    EXPECT_EQ(requests[0].flags, SMTO_ABORTIFHUNG);
    EXPECT_EQ(requests[0].timeoutMs, 300u);
    EXPECT_FALSE(requests[0].answered);
}

TEST(SimDesktop, ForegroundMovesByActivationUnlessRefusedAndAtScheduledTimes) {
    lk::VirtualClock clock;
    SimDesktop desktop(clock);
    const HWND editor = desktop.AddWindow({"Editor", "E", ""});
    const HWND browser = desktop.AddWindow({"Browser", "B", ""});
    EXPECT_EQ(desktop.GetForegroundWindow(), nullptr);

    desktop.SetForegroundWindow(editor);
    EXPECT_EQ(desktop.GetForegroundWindow(), editor);

    desktop.SetActivationRefused(true);
    // The refused request changes nothing on screen but still counts as a request, so it is in the
    // list checked at the end.
    desktop.SetForegroundWindow(browser);
    EXPECT_EQ(desktop.GetForegroundWindow(), editor);
    desktop.SetActivationRefused(false);

    // Entered out of order on purpose: the switch due at 20 ms has to come before the one due at
    // 50 ms. At 19 ms nothing has changed, at 20 ms no window is in front, and the jump to 120 ms
    // brings the browser.
    desktop.ScheduleForegroundSwitch(50, browser);
    desktop.ScheduleForegroundSwitch(20, nullptr);
    clock.Sleep(19);
    EXPECT_EQ(desktop.GetForegroundWindow(), editor);
    clock.Sleep(1);
    EXPECT_EQ(desktop.GetForegroundWindow(), nullptr);
    clock.Advance(100);
    EXPECT_EQ(desktop.GetForegroundWindow(), browser);

    // Scheduled switches are not requests, so only the two SetForegroundWindow calls are listed.
    EXPECT_EQ(desktop.ActivationRequests(), (std::vector<HWND>{editor, browser}));
}

TEST(SimDesktop, ScheduledSwitchReadsTheInstalledClockWhenGivenNone) {
    lk::VirtualClock clock;
    const lk::ScopedClock installed(clock);
    // Built without a clock, so the 10 ms below count on the one installed above.
    SimDesktop desktop;
    const HWND window = desktop.AddWindow({"w", "c", ""});
    desktop.ScheduleForegroundSwitch(10, window);
    EXPECT_EQ(desktop.GetForegroundWindow(), nullptr);
    clock.Advance(10);
    EXPECT_EQ(desktop.GetForegroundWindow(), window);
}

TEST(SimDesktop, LowerCasesWindows1252ByteWise) {
    SimDesktop desktop;
    // The distance between a capital and its small letter is not the same everywhere: 0xC0 moves
    // by 0x20 to 0xE0, 0x8A by 0x10 to 0x9A, and 0x9F goes to 0xFF. The bytes 0xD7, 0xDF and 0x8B
    // stay as they are, as do the ASCII signs next to the letter ranges.
    std::string text =
        "AZaz09@[`{"
        "\xC0\xC9\xD6\xD7\xD8\xDE\xDF"
        "\x8A\x8C\x8E\x9F\x8B\xFF";
    const std::string expected =
        "azaz09@[`{"
        "\xE0\xE9\xF6\xD7\xF8\xFE\xDF"
        "\x9A\x9C\x9E\xFF\x8B\xFF";
    EXPECT_EQ(desktop.CharLowerBuffA(text.data(), static_cast<lk::DWORD>(text.size())),
              text.size());
    EXPECT_EQ(text, expected);

    std::string partly = "ABCD";
    // Only the given number of bytes is converted; the rest of the string is left alone.
    desktop.CharLowerBuffA(partly.data(), 2);
    EXPECT_EQ(partly, "abCD");
}

}  // namespace
