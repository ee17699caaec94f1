/*
 * Runs keystroke scripts and hand-built action lists through CKeystrokeEngine on a simulated
 * platform, and compares the recorded key events and sleeps with expected ones. The fixture
 * installs the platform; a test then builds an engine, sets its options, calls Run and reads the
 * trace, whose times come from a virtual clock. Destroying an engine sends modifier releases of
 * its own, so a trace read while the engine lives lacks them and one read after its scope ends has
 * them. The later tests add windows to the simulated desktop and check when the engine types,
 * waits, reactivates or gives up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/keystroke_engine.h"
#include "platform/keys/us_layout.h"
#include "platform/sim/key_event_text.h"
#include "platform/sim/sim_platform.h"

// The narrow way in for action lists that no script compiles to.
class KeystrokeEngineTestAccess {
public:
    // Replaces the whole list the constructor compiled, so the tests start from an empty script
    // and have to call this before Run.
    static void SetActions(CKeystrokeEngine& engine, ActionList actions) {
        engine.m_actions = std::move(actions);
    }
};

namespace {

using lk::DWORD;
using lk::HWND;

// A scan of 0 means the layout's own code for the key; any other value is stored as given, which
// lets a test use one the layout would not produce.
KeyAction Key(lk::BYTE vk, std::int32_t press, std::int32_t op = OP_KEY, std::uint32_t scan = 0) {
    return KeyAction{vk, scan != 0 ? scan : lk::UsLayout{}.MapVirtualKeyA(vk, MAPVK_VK_TO_VSC),
                     press, op, 0};
}

KeyAction Op(std::int32_t op, std::int32_t arg = 0) {
    return KeyAction{0, 0, PRESS_TAP, op, arg};
}

// Holds the simulated platform for one test. platform_ comes last because it takes the parts of
// sim_, and being destroyed first it gives them up while they still exist.
class ExecutorTest : public ::testing::Test {
protected:
    // One token per event: key name, "v" down or "^" up, "@" virtual time; "/s" and the scan code
    // when it is not the layout's, "!" when the flags or extra information are not those of an
    // injected extended-key event.
    std::string Trace() const {
        std::string trace;
        for (const lk::KeyEvent& event : keyboard_.Events()) {
            if (!trace.empty()) {
                trace += ' ';
            }
            trace += lk::KeyName(event.vk) + (event.IsKeyUp() ? "^" : "v") + "@" +
                     std::to_string(event.timeMs);
            // The releases an engine sends on teardown carry scan code 0, so they appear as "/s0"
            // and can be told from releases the script asked for.
            if (event.scan != layout_.MapVirtualKeyA(event.vk, MAPVK_VK_TO_VSC)) {
                trace += "/s" + std::to_string(event.scan);
            }
            // Key-down events must carry the extended flag alone, and key-up events the same flag
            // plus KEYEVENTF_KEYUP.
            const DWORD expectedFlags =
                KEYEVENTF_EXTENDEDKEY | (event.IsKeyUp() ? KEYEVENTF_KEYUP : 0);
            if (event.flags != expectedFlags || event.extraInfo != 0) {
                trace += "!";
            }
        }
        return trace;
    }

    // The trace without its times, for cases that share one clock.
    std::string Keys() const { return std::regex_replace(Trace(), std::regex("@[0-9]+"), ""); }

    // Sleeps of 0 ms are listed too, which lets tests tell a wait of no length from no wait at
    // all.
    std::vector<DWORD> Sleeps() const {
        std::vector<DWORD> durations;
        for (const auto& sleep : clock_.Sleeps()) {
            durations.push_back(sleep.milliseconds);
        }
        return durations;
    }

    lk::SimPlatform sim_ = lk::MakeSimPlatform();
    const lk::UsLayout layout_{};
    lk::VirtualClock& clock_ = sim_.clock;
    lk::RecordingKeyboard& keyboard_ = sim_.keyboard;
    lk::SimDesktop& desktop_ = sim_.desktop;
    const lk::ScopedPlatform platform_{sim_.Parts()};
};

TEST_F(ExecutorTest, PollCycleSettingsTypeEachKeyFollowedByTheKeyDelay) {
    {
        CKeystrokeEngine engine("xy");
        engine.SetTargetWindow(false);
        engine.SetKeyDelay(true, 10);
        EXPECT_TRUE(engine.Run());
        EXPECT_EQ(Trace(), "Xv@0 X^@0 Yv@10 Y^@10");
        // The last key is followed by its delay as well, so two taps make two sleeps and the clock
        // ends at 20.
        EXPECT_EQ(Sleeps(), (std::vector<DWORD>{10, 10}));
        EXPECT_EQ(clock_.NowMs(), 20u);
    }
    // Leaving the scope destroys the engine, which adds three releases at the time the run ended.
    EXPECT_EQ(Trace(), "Xv@0 X^@0 Yv@10 Y^@10 CTRL^@20/s0 ALT^@20/s0 SHIFT^@20/s0");
}

TEST_F(ExecutorTest, TypesATagIdAsTheLayoutTypesIt) {
    const std::string text = "04A1B2C3D4\r\n";
    {
        CKeystrokeEngine engine(text);
        engine.SetKeyDelay(true, 10);
        EXPECT_TRUE(engine.Run());
    }
    // Reads the events back into text through the same layout, so the SHIFT around each capital
    // letter has to be right without being spelled out here.
    EXPECT_EQ(lk::TypedText(keyboard_.Events(), layout_), "04A1B2C3D4\r\n");
}

// The engine is destroyed right after construction, so these events cannot come from Run.
TEST_F(ExecutorTest, TeardownReleasesTheModifiersEvenWithoutARun) {
    { CKeystrokeEngine engine("abc"); }
    EXPECT_EQ(Trace(), "CTRL^@0/s0 ALT^@0/s0 SHIFT^@0/s0");
    EXPECT_TRUE(Sleeps().empty());
}

TEST_F(ExecutorTest, EmptyScriptTypesNothing) {
    CKeystrokeEngine engine("");
    EXPECT_TRUE(engine.Run());
    // Read while the engine still exists, before its teardown sends the releases.
    EXPECT_EQ(Trace(), "");
}

struct DelaySetting {
    bool on;
    std::int32_t milliseconds;
};

TEST_F(ExecutorTest, KeyDelaySetterStoresOnlyPositiveMilliseconds) {
    // Switching the delay on with 0 still sleeps, for 0 ms. In the third case -5 does not replace
    // the 50 already stored. In the last, 20 is stored although the delay is off, and the 0 that
    // switches it on leaves it in place.
    const std::vector<std::pair<std::vector<DelaySetting>, std::vector<DWORD>>> cases = {
        {{}, {}},
        {{{true, 0}}, {0}},
        {{{true, 50}, {true, -5}}, {50}},
        {{{false, 20}}, {}},
        {{{false, 20}, {true, 0}}, {20}},
    };
    for (const auto& [calls, expected] : cases) {
        // The cases share one clock, so the sleeps of the case before have to go first.
        clock_.ClearSleeps();
        CKeystrokeEngine engine("x");
        for (const DelaySetting& call : calls) {
            engine.SetKeyDelay(call.on, call.milliseconds);
        }
        engine.Run();
        EXPECT_EQ(Sleeps(), expected) << "after " << calls.size() << " calls";
    }
}

TEST_F(ExecutorTest, TapOfALockedModifierIsSentInFull) {
    CKeystrokeEngine engine("");
    // The lock holds back a lone SHIFT release but not the one inside a tap. With 1 ms per action
    // the lock is sent at 0, the tap at 1 and the CTRL release at 2; the held SHIFT release uses
    // up the time from 3 to 4, and the unlock follows at 4.
    KeystrokeEngineTestAccess::SetActions(engine, {
                                                      Key(VK_SHIFT, PRESS_DOWN, OP_SHIFT_LOCK),
                                                      Key(VK_SHIFT, PRESS_TAP),
                                                      Key(VK_CONTROL, PRESS_UP),
                                                      Key(VK_SHIFT, PRESS_UP),
                                                      Key(VK_SHIFT, PRESS_UP, OP_SHIFT_UNLOCK),
                                                  });
    engine.SetKeyDelay(true, 1);
    EXPECT_TRUE(engine.Run());
    EXPECT_EQ(Trace(), "SHIFTv@0 SHIFTv@1 SHIFT^@1 CTRL^@2 SHIFT^@4");
}

// One script with its expected events and sleeps, both taken before the engine's teardown.
struct ScriptCase {
    const char* script;
    std::int32_t keyDelayMs;  // 0: key delay off
    const char* trace;
    std::vector<DWORD> sleeps;
};

// GoogleTest calls this to show the parameter; PrintToString quotes the script and escapes its
// control characters.
void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(c.script));
    if (c.keyDelayMs > 0) {
        *out << " key delay " << c.keyDelayMs;
    }
}

class ScriptTraceTest : public ExecutorTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptTraceTest, TypesTheScriptAsTraced) {
    CKeystrokeEngine engine(GetParam().script);
    // A delay of 0 in the case switches the key delay off altogether, so no sleeps of 0 ms turn up
    // in the list.
    engine.SetKeyDelay(GetParam().keyDelayMs > 0, GetParam().keyDelayMs);
    EXPECT_TRUE(engine.Run());
    EXPECT_EQ(Trace(), GetParam().trace);
    EXPECT_EQ(Sleeps(), GetParam().sleeps);
}

// Each script that uses this compiles to five key actions, and each of them waits 5 ms, including
// one whose event is held back.
const std::vector<DWORD> kFiveKeyDelays(5, 5);

// In the first case the lock goes out at 0, the SHIFT of 'A' at 5 and its tap at 10. The release
// at 15 leaves no event but takes its 5 ms, so the unlock comes at 20.
INSTANTIATE_TEST_SUITE_P(
    LockedModifiers, ScriptTraceTest,
    ::testing::Values(
        // The locked modifier's own release between the keywords is held back, and still costs
        // its key delay.
        ScriptCase{"<SHIFT_LOCK>A<SHIFT_UNLOCK>", 5, "SHIFTv@0 SHIFTv@5 Av@10 A^@10 SHIFT^@20",
                   kFiveKeyDelays},
        ScriptCase{"<CTRL_LOCK><CTRL>c<CTRL_UNLOCK>", 5, "CTRLv@0 CTRLv@5 Cv@10 C^@10 CTRL^@20",
                   kFiveKeyDelays},
        ScriptCase{"<ALT_LOCK><ALT>x<ALT_UNLOCK>", 5, "ALTv@0 ALTv@5 Xv@10 X^@10 ALT^@20",
                   kFiveKeyDelays},
        // Only the locked modifier's release is held back.
        ScriptCase{"<SHIFT_LOCK><CTRL>c<SHIFT_UNLOCK>", 5,
                   "SHIFTv@0 CTRLv@5 Cv@10 C^@10 CTRL^@15 SHIFT^@20", kFiveKeyDelays},
        // The lock flags carry from pass to pass and on after a repeated block.
        ScriptCase{"<SHIFT_LOCK><REPEAT 2>A<END_REPEAT>A<SHIFT_UNLOCK>",
                   0,
                   "SHIFTv@0 SHIFTv@0 Av@0 A^@0 SHIFTv@0 Av@0 A^@0 SHIFTv@0 Av@0 A^@0 SHIFT^@0",
                   {}}));

// A count below 1 still plays the block once, a block without END_REPEAT runs to the end of the
// list, and a DELAY of 0 or less does not sleep. In the last case 'y' comes at 9: 2 ms after the
// tap of 'x' and 7 ms of pause.
INSTANTIATE_TEST_SUITE_P(
    RepeatsAndDelays, ScriptTraceTest,
    ::testing::Values(
        ScriptCase{"<REPEAT 3>x<DELAY 100><END_REPEAT>y",
                   0,
                   "Xv@0 X^@0 Xv@100 X^@100 Xv@200 X^@200 Yv@300 Y^@300",
                   {100, 100, 100}},
        ScriptCase{"<REPEAT 1>x<END_REPEAT>y", 0, "Xv@0 X^@0 Yv@0 Y^@0", {}},
        ScriptCase{"<REPEAT 0>x<END_REPEAT>y", 0, "Xv@0 X^@0 Yv@0 Y^@0", {}},
        ScriptCase{"<REPEAT -4>x<END_REPEAT>y", 0, "Xv@0 X^@0 Yv@0 Y^@0", {}},
        // Blocks do not nest: the inner REPEAT ends the outer block and its count is dropped.
        ScriptCase{"<REPEAT 2>a<REPEAT 3>b<END_REPEAT>c<END_REPEAT>",
                   0,
                   "Av@0 A^@0 Av@0 A^@0 Bv@0 B^@0 Cv@0 C^@0",
                   {}},
        ScriptCase{"<REPEAT 2>ab", 0, "Av@0 A^@0 Bv@0 B^@0 Av@0 A^@0 Bv@0 B^@0", {}},
        ScriptCase{"x<REPEAT 3>", 0, "Xv@0 X^@0", {}},
        ScriptCase{"<REPEAT 3><END_REPEAT>x", 0, "Xv@0 X^@0", {}},
        ScriptCase{"<REPEAT 2147483647><END_REPEAT>x", 0, "Xv@0 X^@0", {}},
        ScriptCase{"<DELAY 0>x<DELAY -5>y<END_REPEAT>z", 0, "Xv@0 X^@0 Yv@0 Y^@0 Zv@0 Z^@0", {}},
        // Pauses take no key delay of their own.
        ScriptCase{"x<DELAY 7>y", 2, "Xv@0 X^@0 Yv@9 Y^@9", {2, 7, 2}}));

TEST_F(ExecutorTest, ActionsOutsideTheKnownCodesDoNothingAndEndABlock) {
    CKeystrokeEngine engine("");
    // The unknown op 42 closes the block, so only A is played twice, at 0 and 1. Ops 42 and -1
    // take no time; B then waits from 2 to 3 without an event, and C follows at 3.
    KeystrokeEngineTestAccess::SetActions(engine, {
                                                      Op(OP_REPEAT, 2),
                                                      Key('A', PRESS_TAP, OP_KEY, 0x1C5),
                                                      Op(42),
                                                      Op(-1),
                                                      Key('B', 7),
                                                      Key('C', PRESS_TAP),
                                                  });
    engine.SetKeyDelay(true, 1);
    EXPECT_TRUE(engine.Run());
    // Only the low byte of the scan code is sent; a press code of no meaning sends nothing but
    // still waits its key delay.
    EXPECT_EQ(Trace(), "Av@0/s197 A^@0/s197 Av@1/s197 A^@1/s197 Cv@3 C^@3");
}

TEST_F(ExecutorTest, RepeatedBlockThatCanHaveNoEffectPlaysNoPass) {
    // Each of these would hold the thread for seconds per action if every pass were played.
    const char* const scripts[] = {
        "<REPEAT 2147483647><DELAY 0><END_REPEAT>x",
        "x<REPEAT 2147483647><DELAY 0><DELAY -5>",
        "<REPEAT 2147483647><DELAY -5><END_REPEAT>x",
        "<REPEAT 2147483647><DELAY 0><DELAY 0><DELAY 0><DELAY 0><END_REPEAT>x",
    };
    for (const char* script : scripts) {
        // Drops the releases sent by the previous script's engine, which was destroyed at the end
        // of the last round.
        keyboard_.ClearEvents();
        CKeystrokeEngine engine(script);
        engine.SetKeyDelay(true, 10);
        EXPECT_TRUE(engine.Run()) << script;
        // The clock runs on from script to script, so the times differ and the keys are compared
        // without them.
        EXPECT_EQ(Keys(), "Xv X^") << script;
        // The single sleep belongs to the tap of 'x'; the DELAY actions take no key delay even
        // though it is on.
        EXPECT_EQ(Sleeps(), (std::vector<DWORD>{10})) << script;
        clock_.ClearSleeps();
    }
}

TEST_F(ExecutorTest, RepeatedBlockOfHeldModifierReleasesPlaysNoPassButKeepsItsLocks) {
    CKeystrokeEngine engine("");
    // SHIFT is locked ahead of the block, so its release inside sends nothing, and press code 7
    // sends nothing either. With the key delay off, no pass can have an effect.
    KeystrokeEngineTestAccess::SetActions(
        engine, {
                    Key(VK_SHIFT, PRESS_DOWN, OP_SHIFT_LOCK),
                    Op(OP_REPEAT, std::numeric_limits<std::int32_t>::max()),
                    Key(VK_SHIFT, PRESS_UP),
                    Key('A', 7),
                    // Sends nothing, yet unlocks CTRL for what follows the block.
                    Key(VK_CONTROL, 7, OP_CTRL_UNLOCK),
                    Op(OP_END_REPEAT),
                    Key(VK_SHIFT, PRESS_UP),
                    Key(VK_SHIFT, PRESS_UP, OP_SHIFT_UNLOCK),
                });
    EXPECT_TRUE(engine.Run());
    // The one SHIFT release is the unlock's. The plain release before it is still held back, so
    // the lock has outlived the skipped block.
    EXPECT_EQ(Trace(), "SHIFTv@0 SHIFT^@0");
}

// Here only the first pass sends anything: it locks ALT after releasing it, so every later pass
// finds its release held back. Playing the rest would hold the thread for minutes.
TEST_F(ExecutorTest, RepeatedBlockWhoseLaterPassesCanHaveNoEffectPlaysOnlyItsFirst) {
    CKeystrokeEngine engine("");
    KeystrokeEngineTestAccess::SetActions(
        engine, {
                    Op(OP_REPEAT, std::numeric_limits<std::int32_t>::max()),
                    Key(VK_MENU, PRESS_UP),
                    Key('4', 7, OP_ALT_LOCK),
                    Op(OP_END_REPEAT),
                    // ALT stays locked behind the block.
                    Key(VK_MENU, PRESS_UP),
                    Key('B', PRESS_TAP),
                });
    EXPECT_TRUE(engine.Run());
    // The single ALT release is the first pass's; the one behind the block is held back by the
    // lock that pass set.
    EXPECT_EQ(Trace(), "ALT^@0 Bv@0 B^@0");
}

TEST_F(ExecutorTest, RepeatedBlockWithAnyEffectPlaysAllItsPasses) {
    struct Case {
        const char* name;
        ActionList block;
        std::int32_t keyDelayMs;
        const char* trace;
        std::vector<DWORD> sleeps;
    };
    // Each block looks idle at first sight but has an effect that must happen on every pass it
    // applies to, so skipping passes would change the trace or the sleeps.
    const Case cases[] = {
        // A press code of no meaning sends nothing, but its key delay is a pause.
        {"key delay", {Key('A', 7)}, 4, "", {4, 4, 4}},
        {"pause", {Op(OP_DELAY, 1), Key('A', 7)}, 0, "", {1, 1, 1}},
        // The first pass unlocks SHIFT after its held release, so the later passes send it.
        {"unlock inside the block",
         {Key(VK_SHIFT, PRESS_UP), Key(VK_SHIFT, 7, OP_SHIFT_UNLOCK)},
         0,
         "SHIFT^ SHIFT^",
         {}},
    };
    for (const Case& c : cases) {
        keyboard_.ClearEvents();
        clock_.ClearSleeps();
        // Press code 7 lets the first action lock SHIFT without sending a key, so the traces hold
        // the block's events alone. The block is then played three times.
        ActionList actions = {Key(VK_SHIFT, 7, OP_SHIFT_LOCK), Op(OP_REPEAT, 3)};
        actions.insert(actions.end(), c.block.begin(), c.block.end());
        actions.push_back(Op(OP_END_REPEAT));
        CKeystrokeEngine engine("");
        KeystrokeEngineTestAccess::SetActions(engine, actions);
        engine.SetKeyDelay(c.keyDelayMs > 0, c.keyDelayMs);
        EXPECT_TRUE(engine.Run()) << c.name;
        // In the unlock case the first of three passes holds its release back, which leaves two
        // releases in the trace.
        EXPECT_EQ(Keys(), c.trace) << c.name;
        std::vector<DWORD> expectedSleeps = c.sleeps;
        if (c.keyDelayMs > 0) {
            // The lock action ahead of the block waits its own key delay.
            expectedSleeps.insert(expectedSleeps.begin(), static_cast<DWORD>(c.keyDelayMs));
        }
        EXPECT_EQ(Sleeps(), expectedSleeps) << c.name;
    }
}

// Puts two windows on the desktop, with the one the scripts aim at in front. Tests bring the other
// forward to see how the engine reacts.
class TargetingTest : public ExecutorTest {
protected:
    // Members are built before SetUp runs, so the window already exists here.
    void SetUp() override { desktop_.SetForeground(notepad_); }

    // The settings of a script typed into "Notepad" only, with the key delay of the poll cycle.
    void Target(CKeystrokeEngine& engine) {
        engine.SetTargetWindow(true);
        // The title "Notepad" is a part of "Notepad - notes.txt" and is enough, since exact
        // matching is not switched on.
        engine.SetWindowTitle("Notepad");
        engine.SetKeyDelay(true, 10);
    }

    const HWND notepad_ = desktop_.AddWindow({"Notepad - notes.txt", "Notepad", ""});
    const HWND browser_ = desktop_.AddWindow({"Browser", "Chrome", ""});
};

TEST_F(TargetingTest, NoMatchingWindowGivesUpBeforeTyping) {
    {
        CKeystrokeEngine engine("xy");
        Target(engine);
        // Replaces the title Target has just set; no window on the desktop carries this one.
        engine.SetWindowTitle("Spreadsheet");
        EXPECT_FALSE(engine.Run());
        EXPECT_EQ(Trace(), "");
        EXPECT_TRUE(desktop_.ActivationRequests().empty());
    }
    // Teardown sends the releases even though Run gave up before the first key.
    EXPECT_EQ(Trace(), "CTRL^@0/s0 ALT^@0/s0 SHIFT^@0/s0");
}

TEST_F(TargetingTest, EmptyScriptPassesTheStartCheckAndTypesNothing) {
    CKeystrokeEngine engine("");
    Target(engine);
    EXPECT_TRUE(engine.Run());
    EXPECT_EQ(Trace(), "");
}

TEST_F(TargetingTest, CriteriaReachTheFinder) {
    struct Case {
        const char* title;
        const char* className;
        bool exact;
        bool caseSensitive;
        bool types;
    };
    // "Notepad" fails as an exact title because the window's is longer, while the full title in
    // capitals passes when case is ignored. The last case shows that empty criteria rule out no
    // window, even with exact and case-sensitive matching on.
    const Case cases[] = {
        {"notepad", nullptr, false, false, true},
        {"notepad", nullptr, false, true, false},
        {"Notepad", nullptr, true, false, false},
        {"NOTEPAD - NOTES.TXT", nullptr, true, false, true},
        {nullptr, "notepad", false, false, true},
        {nullptr, "notepad", false, true, false},
        {"", "", true, true, true},
    };
    for (const Case& c : cases) {
        // Without this the releases from the previous engine's teardown would make the trace look
        // typed in a case that must type nothing.
        keyboard_.ClearEvents();
        CKeystrokeEngine engine("x");
        Target(engine);
        engine.SetWindowTitle(c.title);
        engine.SetWindowClass(c.className);
        engine.SetExactTitle(c.exact);
        engine.SetCaseSensitive(c.caseSensitive);
        EXPECT_EQ(engine.Run(), c.types)
            << (c.title ? c.title : "null") << " / " << (c.className ? c.className : "null");
        EXPECT_EQ(Trace().empty(), !c.types);
    }
}

TEST_F(TargetingTest, AnotherWindowInFrontIsActivatedAtTheStart) {
    desktop_.SetForeground(browser_);
    CKeystrokeEngine engine("x");
    Target(engine);
    EXPECT_TRUE(engine.Run());
    EXPECT_EQ(Trace(), "Xv@0 X^@0");
    // One request is enough: once the window is in front, the check before the key finds it there.
    EXPECT_EQ(desktop_.ActivationRequests(), (std::vector<HWND>{notepad_}));
}

TEST_F(TargetingTest, AWindowThatStoppedMatchingGetsNoMoreKeys) {
    // The user renames the document while the script types: the search at 10 ms still sees
    // the old title, the one at 20 ms no longer does.
    desktop_.SetAfterEachCallback([this] {
        if (clock_.NowMs() >= 10) {
            desktop_.SetTitle(notepad_, "Report.txt - Editor");
        }
    });
    CKeystrokeEngine engine("xyz");
    Target(engine);
    EXPECT_FALSE(engine.Run());
    // The check ahead of the third key fails, so 'z' is not sent and Run reports false, though two
    // keys are already out.
    EXPECT_EQ(Trace(), "Xv@0 X^@0 Yv@10 Y^@10");
}

TEST_F(TargetingTest, RefusedActivationAsksOncePerWindowAndAction) {
    desktop_.SetForeground(browser_);
    desktop_.SetActivationRefused(true);
    const std::string text(400, 'x');
    CKeystrokeEngine engine(text);
    Target(engine);
    // A wait of 0 seconds keeps the engine sending although the window never comes to the front,
    // which is what lets all 400 taps go through.
    engine.SetWaitForWindow(true, 0);
    EXPECT_TRUE(engine.Run());
    // One activation at the start check and one before each of the 400 taps.
    EXPECT_EQ(desktop_.ActivationRequests().size(), 401u);
}

TEST_F(TargetingTest, RefusedActivationWithoutWaitingGivesUpBeforeTheFirstKey) {
    desktop_.SetForeground(browser_);
    desktop_.SetActivationRefused(true);
    CKeystrokeEngine engine("x");
    Target(engine);
    // A negative time counts as no waiting, unlike 0: Run gives up after one refused request,
    // without a sleep or a key.
    engine.SetWaitForWindow(true, -1);
    EXPECT_FALSE(engine.Run());
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(desktop_.ActivationRequests().size(), 1u);
    EXPECT_TRUE(Sleeps().empty());
}

TEST_F(TargetingTest, WaitingForNoTimeReactivatesAndSends) {
    // The switch at 5 ms falls into the key delay after 'x', so the check before 'y' at 10 ms
    // finds the browser in front.
    desktop_.ScheduleForegroundSwitch(5, browser_);
    CKeystrokeEngine engine("xy");
    Target(engine);
    engine.SetWaitForWindow(true, 0);
    EXPECT_TRUE(engine.Run());
    EXPECT_EQ(Trace(), "Xv@0 X^@0 Yv@10 Y^@10");
    // The 0 in the middle is the wait before 'y'. It takes no time, so 'y' still goes out at 10
    // ms.
    EXPECT_EQ(Sleeps(), (std::vector<DWORD>{10, 0, 10}));
    EXPECT_EQ(desktop_.GetForegroundWindow(), notepad_);
}

TEST_F(TargetingTest, UserSwitchingAwayMakesEachLaterActionWaitAndReactivate) {
    // The first switch falls into the delay after 'y', from 10 to 20 ms: 'z' waits 2000 ms from 20
    // and goes out at 2020. The second falls into the delay after 'z', so 'w' waits from 2030 and
    // goes out at 4030.
    desktop_.ScheduleForegroundSwitch(15, browser_);
    desktop_.ScheduleForegroundSwitch(2025, browser_);
    CKeystrokeEngine engine("xyzw");
    Target(engine);
    engine.SetWaitForWindow(true, 2);
    EXPECT_TRUE(engine.Run());
    EXPECT_EQ(Trace(), "Xv@0 X^@0 Yv@10 Y^@10 Zv@2020 Z^@2020 Wv@4030 W^@4030");
    EXPECT_EQ(Sleeps(), (std::vector<DWORD>{10, 10, 2000, 10, 2000, 10}));
    EXPECT_EQ(desktop_.GetForegroundWindow(), notepad_);
}

TEST_F(TargetingTest, ActionIsSentAfterTheWaitEvenWhenTheActivationFails) {
    desktop_.SetForeground(browser_);
    desktop_.SetActivationRefused(true);
    CKeystrokeEngine engine("x");
    Target(engine);
    engine.SetWaitForWindow(true, 1);
    EXPECT_TRUE(engine.Run());
    // The key goes out after 1000 ms although the browser is still in front.
    EXPECT_EQ(Trace(), "Xv@1000 X^@1000");
}

TEST_F(TargetingTest, GivingUpAfterAChordLeavesTheModifierToTheTeardown) {
    // The browser comes forward during the delay after CTRL goes down. Target sets no waiting, so
    // at 10 ms the engine gives up with 'c' unsent and CTRL still held.
    desktop_.ScheduleForegroundSwitch(5, browser_);
    {
        CKeystrokeEngine engine("<CTRL>c");
        Target(engine);
        EXPECT_FALSE(engine.Run());
        EXPECT_EQ(Trace(), "CTRLv@0");
    }
    // The release at 10 with scan code 0 is the teardown's, and it is what lets go of CTRL.
    EXPECT_EQ(Trace(), "CTRLv@0 CTRL^@10/s0 ALT^@10/s0 SHIFT^@10/s0");
}

TEST_F(TargetingTest, WaitSecondsBeyond32BitMillisecondsAreClampedNotWrapped) {
    desktop_.SetForeground(browser_);
    desktop_.SetActivationRefused(true);
    // 2147484 s is the first value past the signed 32-bit range in milliseconds, and 4294967 s the
    // last whose product fits in 32 bits. One second more would wrap to 704 ms, so it is capped at
    // 0xFFFFFFFE, one below the value that Sleep takes as endless.
    const std::pair<std::int32_t, DWORD> cases[] = {
        {2, 2000},
        {2147483, 2147483000u},
        {2147484, 2147484000u},
        {4294967, 4294967000u},
        {4294968, 0xFFFFFFFEu},
        {std::numeric_limits<std::int32_t>::max(), 0xFFFFFFFEu},
    };
    for (const auto& [seconds, milliseconds] : cases) {
        clock_.ClearSleeps();
        CKeystrokeEngine engine("x");
        Target(engine);
        // With the key delay off, the wait for the window is the one sleep left to compare.
        engine.SetKeyDelay(false, 0);
        engine.SetWaitForWindow(true, seconds);
        EXPECT_TRUE(engine.Run());
        EXPECT_EQ(Sleeps(), (std::vector<DWORD>{milliseconds})) << seconds << " s";
    }
}

}  // namespace
