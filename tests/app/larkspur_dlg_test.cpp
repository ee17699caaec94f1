// The bar window and the application object on a scripted toolkit: what they ask of the window.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/bar_window_display.h"
#include "app/larkspur_app.h"
#include "app/larkspur_dlg.h"
#include "app/larkspur_resources.h"
#include "app/resource.h"
#include "platform/sim/sim_platform.h"

namespace {

using lk::ScriptedToolkit;

// Drives the bar window and the application object through a toolkit that opens no real window,
// and checks what they ask of it. A test fills toolkit.script, DoModal plays the steps in order on
// the open dialog, and the toolkit keeps texts, positions, timers, counters and a log to compare.
// A script that runs out also makes DoModal return, without an "end" entry in the log. sim comes
// first among the members because toolkit and platform are built from it.
class BarWindowOnScriptedToolkit : public ::testing::Test {
protected:
    lk::SimPlatform sim = lk::MakeSimPlatform();
    ScriptedToolkit& toolkit = sim.toolkit;
    const lk::ScopedPlatform platform{sim.Parts()};
};

TEST_F(BarWindowOnScriptedToolkit, StartsAtOneOneWithItsPollTimerAndNoIcon) {
    CLarkspurDlg dlg;
    toolkit.script = {[&](lk::IDialogEvents& events) {
        EXPECT_EQ(toolkit.texts[IDC_DISPLAY], "--- NO DATA ---");
        ASSERT_EQ(toolkit.positions.size(), 1U);
        const ScriptedToolkit::Position& moved = toolkit.positions.front();
        EXPECT_EQ(moved.x, 1);
        EXPECT_EQ(moved.y, 1);
        // The flags leave size and stacking order alone, so the move to (1, 1) keeps the
        // template's size.
        EXPECT_EQ(moved.flags, SWP_NOSIZE | SWP_NOZORDER);
        // Comparing the whole map also proves that no second timer runs: id 100, every 1000 ms.
        EXPECT_EQ(toolkit.timers, (std::map<lk::UINT_PTR, lk::UINT>{{100, 1000}}));
        EXPECT_EQ(events.OnMessage(WM_QUERYDRAGICON, 0, 0), 0);
        EXPECT_EQ(dlg.SetIcon(nullptr, TRUE), nullptr);
        EXPECT_EQ(dlg.SetIcon(nullptr, FALSE), nullptr);
    }};
    // A failed ASSERT leaves only its own lambda, so this separate step still closes the dialog.
    toolkit.script.push_back(ScriptedToolkit::Command(IDCANCEL));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(toolkit.focusFirstTabStop);
}

TEST_F(BarWindowOnScriptedToolkit, EnterClicksTheDefaultButtonWhichDoesNothing) {
    CLarkspurDlg dlg;
    toolkit.script = {ScriptedToolkit::Command(IDC_DEFAULT_BUTTON)};
    dlg.DoModal();
    // The log holds neither "stop timer" nor "end": the command left the dialog running until the
    // script ran out.
    EXPECT_EQ(toolkit.log, (std::vector<std::string>{"start timer 100"}));
    EXPECT_EQ(toolkit.texts[IDC_DISPLAY], "--- NO DATA ---");
}

TEST_F(BarWindowOnScriptedToolkit, XStopsThePollTimerThenEndsWithOkTakingTheFieldBack) {
    CLarkspurDlg dlg;
    // This changes the control behind the dialog's back, so DisplayText can match at the end only
    // if closing with OK copies the field back.
    toolkit.script = {
        [&](lk::IDialogEvents&) { toolkit.texts[IDC_DISPLAY] = "changed in the field"; },
        ScriptedToolkit::Command(IDC_CLOSE_BUTTON),
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The order matters here: the timer stops before the dialog ends. IDOK is 1.
    EXPECT_EQ(toolkit.log,
              (std::vector<std::string>{"start timer 100", "stop timer 100", "end 1"}));
    EXPECT_EQ(dlg.DisplayText(), "changed in the field");
}

TEST_F(BarWindowOnScriptedToolkit, EscapeEndsWithCancelWithoutStoppingTheTimerItself) {
    CLarkspurDlg dlg;
    toolkit.script = {ScriptedToolkit::Command(IDCANCEL)};
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // IDCANCEL is 2. The exact match fails if the cancel path starts to stop the timer itself.
    EXPECT_EQ(toolkit.log, (std::vector<std::string>{"start timer 100", "end 2"}));
}

TEST_F(BarWindowOnScriptedToolkit, ShowTextUpdatesTheFieldAndRepaintsAtOnce) {
    CLarkspurDlg dlg;
    toolkit.script = {[&](lk::IDialogEvents&) {
        // Counted relative to this point, since opening the window may already have caused
        // updates.
        const int updatesBefore = toolkit.updates;
        dlg.ShowText("----");
        EXPECT_EQ(toolkit.texts[IDC_DISPLAY], "----");
        EXPECT_EQ(toolkit.updates, updatesBefore + 1);
    }};
    dlg.DoModal();
    EXPECT_EQ(dlg.DisplayText(), "----");
}

TEST_F(BarWindowOnScriptedToolkit, TheTextAlreadyShownIsNeitherStoredNorRepaintedAgain) {
    CLarkspurDlg dlg;
    toolkit.script = {[&](lk::IDialogEvents&) {
        dlg.ShowText("No TQ9 Detected");
        const int updatesBefore = toolkit.updates;
        dlg.ShowText("No TQ9 Detected");
        EXPECT_EQ(toolkit.updates, updatesBefore);
        // A field that shows something else gets the text back at once.
        toolkit.texts[IDC_DISPLAY] = "changed in the field";
        // Same text as the last call, yet it is written, so the comparison must be with the field
        // and not with a remembered string.
        dlg.ShowText("No TQ9 Detected");
        EXPECT_EQ(toolkit.texts[IDC_DISPLAY], "No TQ9 Detected");
        EXPECT_EQ(toolkit.updates, updatesBefore + 1);
    }};
    dlg.DoModal();
}

TEST_F(BarWindowOnScriptedToolkit, PaintingWhileMinimisedErasesAndDrawsNoIcon) {
    CLarkspurDlg dlg;
    toolkit.script = {
        ScriptedToolkit::Message(WM_PAINT),
        [&](lk::IDialogEvents&) {
            // The first paint ran with the window not minimised and must not have erased; only the
            // second may count.
            EXPECT_EQ(toolkit.erases, 0);
            toolkit.minimized = true;
        },
        ScriptedToolkit::Message(WM_PAINT),
    };
    dlg.DoModal();
    EXPECT_EQ(toolkit.erases, 1);
}

TEST_F(BarWindowOnScriptedToolkit, InitInstanceRunsTheBarWindowAsMainWindowAndReturnsFalse) {
    ASSERT_EQ(AfxGetApp(), &theApp);
    bool barWindowIsMainWindow = false;
    toolkit.script = {
        [&](lk::IDialogEvents&) {
            // Looked up while the dialog runs, because the main window pointer is null again once
            // InitInstance returns.
            barWindowIsMainWindow = dynamic_cast<CLarkspurDlg*>(AfxGetMainWnd()) != nullptr;
        },
        ScriptedToolkit::Command(IDCANCEL),
    };
    // In MFC, FALSE from InitInstance ends the program instead of entering the main message loop.
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_TRUE(barWindowIsMainWindow);
    EXPECT_TRUE(toolkit.destroyed);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

// The bar window with its own display, as the programs run it: notices reach its tooltip.
class BarWindowWithItsDisplay : public ::testing::Test {
protected:
    lk::BarWindowDisplay display;
    lk::SimPlatform sim = lk::MakeSimPlatform({.statusDisplay = &display});
    ScriptedToolkit& toolkit = sim.toolkit;
    const lk::ScopedPlatform platform{sim.Parts()};
};

TEST_F(BarWindowWithItsDisplay, TheFieldGetsTheTextAsWrittenAndTheTooltipShowsItWhole) {
    CLarkspurDlg dlg;
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x80\x94 \xE6\x9D\xB1\xE4\xBA\xAC #42";
    toolkit.script = {[&](lk::IDialogEvents&) {
        EXPECT_EQ(toolkit.toolTip, "--- NO DATA ---");
        dlg.ShowText(text);
        EXPECT_EQ(toolkit.texts[IDC_DISPLAY], text);
        EXPECT_EQ(toolkit.toolTip, text);
        dlg.ShowText("");
        EXPECT_EQ(toolkit.toolTip, "");
    }};
    dlg.DoModal();
}

TEST_F(BarWindowWithItsDisplay, NoticesFromOtherThreadsReachTheTooltipOnlyThroughAPostedMessage) {
    display.ShowNotice("told before the window");
    CLarkspurDlg dlg;
    const std::string line = "E00401508A3C217F\r\n";
    toolkit.script = {
        [&](lk::IDialogEvents&) {
            EXPECT_EQ(toolkit.toolTip, "--- NO DATA ---\n\ntold before the window");
            std::thread([&] { display.ShowNotice("the keyboard route was lost"); }).join();
            // Not touched from the other thread: the window takes it on its own.
            EXPECT_EQ(toolkit.toolTip, "--- NO DATA ---\n\ntold before the window");
        },
        ScriptedToolkit::DeliverPosted(toolkit),
        [&](lk::IDialogEvents&) {
            EXPECT_EQ(toolkit.toolTip, "--- NO DATA ---\n\nthe keyboard route was lost");
            dlg.ShowText(line);
            EXPECT_EQ(toolkit.toolTip, line + "\n\nthe keyboard route was lost");
            dlg.ShowText("");
            EXPECT_EQ(toolkit.toolTip, "the keyboard route was lost");
            // Many threads at once: the tooltip ends with one thread's last notice.
            constexpr int kThreads = 8;
            std::vector<std::thread> threads;
            threads.reserve(kThreads);
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&, t] {
                    for (int n = 0; n < 200; ++n) {
                        display.ShowNotice("thread " + std::to_string(t) + " notice " +
                                           std::to_string(n));
                    }
                });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
        },
        ScriptedToolkit::DeliverPosted(toolkit),
    };
    dlg.DoModal();
    EXPECT_TRUE(toolkit.toolTip.starts_with("thread ") && toolkit.toolTip.ends_with(" notice 199"))
        << toolkit.toolTip;

    // The window has gone: the next notice waits for the next window.
    display.ShowNotice("told after the window");
    CLarkspurDlg next;
    toolkit.script = {ScriptedToolkit::DeliverPosted(toolkit), [&](lk::IDialogEvents&) {
                          EXPECT_EQ(toolkit.toolTip, "--- NO DATA ---\n\ntold after the window");
                      }};
    next.DoModal();
}

}  // namespace
