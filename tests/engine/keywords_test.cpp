/*
 * Checks ClassifyKeyword by itself: it takes the text found between the brackets, fills in a
 * KeyAction passed by reference and returns a class telling the caller how to treat the keyword.
 * The tables cover the known keywords, the lock-state keywords under both toggle states, and texts
 * that only resemble keywords. Apart from the held-key test, the action starts out with marked
 * values, so a field that was written can be told from one left alone. The simulated keyboard must
 * be installed before the calls, since they read scan codes and toggles from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/keystroke_engine.h"
#include "platform/sim/recording_keyboard.h"
#include "platform/sim/virtual_clock.h"

namespace {

// What the caller leaves in the action before classifying: a key with a scan code of its own, so
// that a keyword which writes no vk shows that its scan code is read from the vk left in place.
constexpr lk::BYTE kLeftVk = 'Q';
// Unlike the real scan code of Q, which is 0x10 on a US keyboard, so a scan code looked up again
// from the vk cannot be mistaken for the one left here.
constexpr std::uint32_t kLeftScan = 0xABCD;
// Not zero, so that clearing the argument would show up; classifying must leave it to the caller.
constexpr std::int32_t kLeftArg = 77;

// The press and op values are deliberately odd, because ClassifyKeyword has to overwrite both,
// even when it does not know the text.
KeyAction LeftByCaller() {
    KeyAction action;
    action.vk = kLeftVk;
    action.scan = kLeftScan;
    action.press = -3;
    action.op = 42;
    action.arg = kLeftArg;
    return action;
}

// The keyboard is built from the layout and the clock, and the scope from the keyboard, so this
// order of members must stay. A new fixture for each test also means that toggles start afresh.
class KeywordsTest : public ::testing::Test {
protected:
    lk::VirtualClock clock_;
    lk::UsLayout layout_;
    lk::RecordingKeyboard keyboard_{layout_, clock_};
    lk::ScopedKeyboard keyboardScope_{keyboard_};
};

struct KeywordRow {
    const char* text;
    // An int rather than a BYTE, as a BYTE could not hold the -1.
    int vk;  // -1: the keyword writes no vk
    PressCode press;
    OpCode op;
    KeywordClass keywordClass;
};

// Chord keywords such as SHIFT write no vk and are told apart by their class alone, whereas
// SHIFT_LOCK is an ordinary action with vk 0x10 and PRESS_DOWN. REPEAT and DELAY have classes of
// their own, but END_REPEAT is a plain action. The key codes are written as numbers, so the table
// does not lean on the VK_ names.
TEST_F(KeywordsTest, EveryKeywordFillsItsRow) {
    const KeywordRow rows[] = {
        {"ENTER", 0x0D, PRESS_TAP, OP_KEY, KW_ACTION},
        {"BACK", 0x08, PRESS_TAP, OP_KEY, KW_ACTION},
        {"TAB", 0x09, PRESS_TAP, OP_KEY, KW_ACTION},
        {"SHIFT", -1, PRESS_TAP, OP_KEY, KW_SHIFT},
        {"CTRL", -1, PRESS_TAP, OP_KEY, KW_CTRL},
        {"ALT", -1, PRESS_TAP, OP_KEY, KW_ALT},
        {"CTRL+ALT", -1, PRESS_TAP, OP_KEY, KW_CTRL_ALT},
        {"CTRL+SHIFT", -1, PRESS_TAP, OP_KEY, KW_CTRL_SHIFT},
        {"CTRL+ALT+SHIFT", -1, PRESS_TAP, OP_KEY, KW_CTRL_ALT_SHIFT},
        {"ALT+SHIFT", -1, PRESS_TAP, OP_KEY, KW_ALT_SHIFT},
        {"CTRL_LOCK", 0x11, PRESS_DOWN, OP_CTRL_LOCK, KW_ACTION},
        {"CTRL_UNLOCK", 0x11, PRESS_UP, OP_CTRL_UNLOCK, KW_ACTION},
        {"ALT_LOCK", 0x12, PRESS_DOWN, OP_ALT_LOCK, KW_ACTION},
        {"ALT_UNLOCK", 0x12, PRESS_UP, OP_ALT_UNLOCK, KW_ACTION},
        {"SHIFT_LOCK", 0x10, PRESS_DOWN, OP_SHIFT_LOCK, KW_ACTION},
        {"SHIFT_UNLOCK", 0x10, PRESS_UP, OP_SHIFT_UNLOCK, KW_ACTION},
        {"PAUSE", 0x13, PRESS_TAP, OP_KEY, KW_ACTION},
        {"CAPSLOCK", 0x14, PRESS_TAP, OP_KEY, KW_ACTION},
        {"ESC", 0x1B, PRESS_TAP, OP_KEY, KW_ACTION},
        {"PAGEUP", 0x21, PRESS_TAP, OP_KEY, KW_ACTION},
        {"PAGEDOWN", 0x22, PRESS_TAP, OP_KEY, KW_ACTION},
        {"END", 0x23, PRESS_TAP, OP_KEY, KW_ACTION},
        {"HOME", 0x24, PRESS_TAP, OP_KEY, KW_ACTION},
        {"LEFT", 0x25, PRESS_TAP, OP_KEY, KW_ACTION},
        {"UP", 0x26, PRESS_TAP, OP_KEY, KW_ACTION},
        {"RIGHT", 0x27, PRESS_TAP, OP_KEY, KW_ACTION},
        {"DOWN", 0x28, PRESS_TAP, OP_KEY, KW_ACTION},
        {"PRINTSCRN", 0x2C, PRESS_TAP, OP_KEY, KW_ACTION},
        {"INSERT", 0x2D, PRESS_TAP, OP_KEY, KW_ACTION},
        {"DELETE", 0x2E, PRESS_TAP, OP_KEY, KW_ACTION},
        {"LWIN", 0x5B, PRESS_TAP, OP_KEY, KW_ACTION},
        {"RWIN", 0x5C, PRESS_TAP, OP_KEY, KW_ACTION},
        {"APPS", 0x5D, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD0", 0x60, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD1", 0x61, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD2", 0x62, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD3", 0x63, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD4", 0x64, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD5", 0x65, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD6", 0x66, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD7", 0x67, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD8", 0x68, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMPAD9", 0x69, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F1", 0x70, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F2", 0x71, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F3", 0x72, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F4", 0x73, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F5", 0x74, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F6", 0x75, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F7", 0x76, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F8", 0x77, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F9", 0x78, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F10", 0x79, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F11", 0x7A, PRESS_TAP, OP_KEY, KW_ACTION},
        {"F12", 0x7B, PRESS_TAP, OP_KEY, KW_ACTION},
        {"NUMLOCK", 0x90, PRESS_TAP, OP_KEY, KW_ACTION},
        {"SCROLLLOCK", 0x91, PRESS_TAP, OP_KEY, KW_ACTION},
        {"REPEAT", -1, PRESS_TAP, OP_REPEAT, KW_REPEAT},
        {"END_REPEAT", -1, PRESS_TAP, OP_END_REPEAT, KW_ACTION},
        {"DELAY", -1, PRESS_TAP, OP_DELAY, KW_DELAY},
    };
    for (const KeywordRow& row : rows) {
        SCOPED_TRACE(row.text);
        KeyAction action = LeftByCaller();
        EXPECT_EQ(CKeystrokeEngine::ClassifyKeyword(row.text, action), row.keywordClass);
        // For "DELAY" the -1 turns into the caller's Q, and the scan code expected below is then
        // that of Q, not 0xABCD; for "F1" it is 0x70 and the scan code of F1.
        const lk::BYTE vk = row.vk < 0 ? kLeftVk : static_cast<lk::BYTE>(row.vk);
        EXPECT_EQ(action.vk, vk);
        EXPECT_EQ(action.scan, layout_.MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
        EXPECT_EQ(action.press, row.press);
        EXPECT_EQ(action.op, row.op);
        EXPECT_EQ(action.arg, kLeftArg);
    }
}

struct LockStateRow {
    const char* text;
    lk::BYTE vk;
    bool toggleOn;
    KeywordClass keywordClass;
};

// A keyword naming a state yields KW_ACTION only if one tap would bring that state about:
// CAPSLOCK_ON with the toggle off taps, and with it on gives KW_NO_CHANGE.
TEST_F(KeywordsTest, LockStateKeywordsTapOnlyWhenTheToggleDiffers) {
    const LockStateRow rows[] = {
        {"CAPSLOCK_ON", VK_CAPITAL, false, KW_ACTION},
        {"CAPSLOCK_ON", VK_CAPITAL, true, KW_NO_CHANGE},
        {"CAPSLOCK_OFF", VK_CAPITAL, false, KW_NO_CHANGE},
        {"CAPSLOCK_OFF", VK_CAPITAL, true, KW_ACTION},
        {"NUMLOCK_ON", VK_NUMLOCK, false, KW_ACTION},
        {"NUMLOCK_ON", VK_NUMLOCK, true, KW_NO_CHANGE},
        {"NUMLOCK_OFF", VK_NUMLOCK, false, KW_NO_CHANGE},
        {"NUMLOCK_OFF", VK_NUMLOCK, true, KW_ACTION},
        {"SCROLLLOCK_ON", VK_SCROLL, false, KW_ACTION},
        {"SCROLLLOCK_ON", VK_SCROLL, true, KW_NO_CHANGE},
        {"SCROLLLOCK_OFF", VK_SCROLL, false, KW_NO_CHANGE},
        {"SCROLLLOCK_OFF", VK_SCROLL, true, KW_ACTION},
        // The plain lock keywords tap whatever the state.
        {"CAPSLOCK", VK_CAPITAL, true, KW_ACTION},
        {"NUMLOCK", VK_NUMLOCK, true, KW_ACTION},
        {"SCROLLLOCK", VK_SCROLL, false, KW_ACTION},
    };
    for (const LockStateRow& row : rows) {
        SCOPED_TRACE(std::string(row.text) + (row.toggleOn ? " while on" : " while off"));
        // Set for every row, since the rows share one keyboard and would otherwise depend on their
        // order.
        keyboard_.SetToggle(row.vk, row.toggleOn);
        KeyAction action = LeftByCaller();
        EXPECT_EQ(CKeystrokeEngine::ClassifyKeyword(row.text, action), row.keywordClass);
        // The tap is described even when none is needed.
        EXPECT_EQ(action.vk, row.vk);
        EXPECT_EQ(action.scan, layout_.MapVirtualKeyA(row.vk, MAPVK_VK_TO_VSC));
        EXPECT_EQ(action.press, PRESS_TAP);
        EXPECT_EQ(action.op, OP_KEY);
    }
}

TEST_F(KeywordsTest, AHeldLockKeyIsJudgedByItsToggleAlone) {
    // Held down, the key state is 0x8001 (on) or 0x8000 (off): only the low byte counts.
    keyboard_.keybd_event(VK_CAPITAL, 0, KEYEVENTF_EXTENDEDKEY, 0);
    // Going down also flipped the toggle from off to on, and the checks below mean nothing unless
    // both bits are set. The cast is needed because the key state is a signed 16-bit value: 0x8001
    // would widen to -32767 and never equal the positive constant.
    ASSERT_EQ(static_cast<std::uint16_t>(keyboard_.GetKeyState(VK_CAPITAL)), 0x8001);
    KeyAction action;
    EXPECT_EQ(CKeystrokeEngine::ClassifyKeyword("CAPSLOCK_ON", action), KW_NO_CHANGE);
    EXPECT_EQ(CKeystrokeEngine::ClassifyKeyword("CAPSLOCK_OFF", action), KW_ACTION);

    // No key-up has been sent, so the key is still held with its toggle off. Code that took any
    // nonzero state for on would fail here.
    keyboard_.SetToggle(VK_CAPITAL, false);
    EXPECT_EQ(CKeystrokeEngine::ClassifyKeyword("CAPSLOCK_ON", action), KW_ACTION);
    EXPECT_EQ(CKeystrokeEngine::ClassifyKeyword("CAPSLOCK_OFF", action), KW_NO_CHANGE);
}

// Matching is exact in case, order, spacing and length: CTRL+SHIFT is a keyword but SHIFT+CTRL is
// not.
TEST_F(KeywordsTest, NearMissesAreNoKeywordAndLeaveTheKeyAlone) {
    // The strings with a NUL are given their length of 6, so a comparison that stopped at the NUL
    // would wrongly find ENTER. In the last entry 0xC5 is "E", 0x45, with the top bit set, which
    // catches a comparison that drops that bit.
    const std::string nearMisses[] = {
        "",
        "enter",
        "Enter",
        "ctrl",
        "SHIFT+CTRL",
        "ALT+CTRL",
        "SHIFT+ALT",
        "CTRL+SHIFT+ALT",
        "ENTER ",
        " ENTER",
        "END_",
        "END_REPEA",
        "REPEAT_END",
        "F0",
        "F13",
        "NUMPAD10",
        "NUMPAD",
        std::string("ENTER\0", 6),
        std::string("\0ENTER", 6),
        "ENTER\xFF",
        "\xC5NTER",
    };
    for (const std::string& text : nearMisses) {
        SCOPED_TRACE("\"" + text + "\"");
        KeyAction action = LeftByCaller();
        EXPECT_EQ(CKeystrokeEngine::ClassifyKeyword(text, action), KW_NONE);
        EXPECT_EQ(action.vk, kLeftVk);
        // Here the scan code stays 0xABCD, unlike for a known keyword without a vk, where it is
        // looked up again from the Q.
        EXPECT_EQ(action.scan, kLeftScan);
        EXPECT_EQ(action.arg, kLeftArg);
        // Press and op are reset to a plain tap even though nothing matched, so a caller cannot
        // count on its own values surviving the call.
        EXPECT_EQ(action.press, PRESS_TAP);
        EXPECT_EQ(action.op, OP_KEY);
    }
}

}  // namespace
