// The keyword table: what the text between "<" and its terminator stands for.

#include <cstdint>
#include <string_view>

#include "engine/keystroke_engine.h"
#include "platform/keyboard.h"

namespace {

// How a lock-state keyword decides whether the lock key needs a tap.
enum class LockWanted { kNotALockState, kOn, kOff };

constexpr int kVkNotWritten = -1;

struct KeywordRow {
    std::string_view text;
    int vk;
    PressCode press;
    OpCode op;
    KeywordClass keywordClass;
    LockWanted lock = LockWanted::kNotALockState;
};

constexpr int kNumpad = VK_NUMPAD0;
constexpr int kF = VK_F1;

// clang-format off
constexpr KeywordRow kKeywords[] = {
    {"ENTER",          VK_RETURN,   PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"BACK",           VK_BACK,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"TAB",            VK_TAB,      PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"SHIFT",          kVkNotWritten,   PRESS_TAP,  OP_KEY,          KW_SHIFT},
    {"CTRL",           kVkNotWritten,   PRESS_TAP,  OP_KEY,          KW_CTRL},
    {"ALT",            kVkNotWritten,   PRESS_TAP,  OP_KEY,          KW_ALT},
    {"CTRL+ALT",       kVkNotWritten,   PRESS_TAP,  OP_KEY,          KW_CTRL_ALT},
    {"CTRL+SHIFT",     kVkNotWritten,   PRESS_TAP,  OP_KEY,          KW_CTRL_SHIFT},
    {"CTRL+ALT+SHIFT", kVkNotWritten,   PRESS_TAP,  OP_KEY,          KW_CTRL_ALT_SHIFT},
    {"ALT+SHIFT",      kVkNotWritten,   PRESS_TAP,  OP_KEY,          KW_ALT_SHIFT},
    {"CTRL_LOCK",      VK_CONTROL,  PRESS_DOWN, OP_CTRL_LOCK,    KW_ACTION},
    {"CTRL_UNLOCK",    VK_CONTROL,  PRESS_UP,   OP_CTRL_UNLOCK,  KW_ACTION},
    {"ALT_LOCK",       VK_MENU,     PRESS_DOWN, OP_ALT_LOCK,     KW_ACTION},
    {"ALT_UNLOCK",     VK_MENU,     PRESS_UP,   OP_ALT_UNLOCK,   KW_ACTION},
    {"SHIFT_LOCK",     VK_SHIFT,    PRESS_DOWN, OP_SHIFT_LOCK,   KW_ACTION},
    {"SHIFT_UNLOCK",   VK_SHIFT,    PRESS_UP,   OP_SHIFT_UNLOCK, KW_ACTION},
    {"PAUSE",          VK_PAUSE,    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"CAPSLOCK",       VK_CAPITAL,  PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"CAPSLOCK_ON",    VK_CAPITAL,  PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOn},
    {"CAPSLOCK_OFF",   VK_CAPITAL,  PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOff},
    {"ESC",            VK_ESCAPE,   PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"PAGEUP",         VK_PRIOR,    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"PAGEDOWN",       VK_NEXT,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"END",            VK_END,      PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"HOME",           VK_HOME,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"LEFT",           VK_LEFT,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"UP",             VK_UP,       PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"RIGHT",          VK_RIGHT,    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"DOWN",           VK_DOWN,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"PRINTSCRN",      VK_SNAPSHOT, PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"INSERT",         VK_INSERT,   PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"DELETE",         VK_DELETE,   PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"LWIN",           VK_LWIN,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"RWIN",           VK_RWIN,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"APPS",           VK_APPS,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD0",        kNumpad + 0,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD1",        kNumpad + 1,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD2",        kNumpad + 2,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD3",        kNumpad + 3,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD4",        kNumpad + 4,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD5",        kNumpad + 5,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD6",        kNumpad + 6,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD7",        kNumpad + 7,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD8",        kNumpad + 8,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD9",        kNumpad + 9,     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F1",             kF + 0,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F2",             kF + 1,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F3",             kF + 2,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F4",             kF + 3,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F5",             kF + 4,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F6",             kF + 5,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F7",             kF + 6,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F8",             kF + 7,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F9",             kF + 8,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F10",            kF + 9,          PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F11",            kF + 10,         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F12",            kF + 11,         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMLOCK",        VK_NUMLOCK,  PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMLOCK_ON",     VK_NUMLOCK,  PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOn},
    {"NUMLOCK_OFF",    VK_NUMLOCK,  PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOff},
    {"SCROLLLOCK",     VK_SCROLL,   PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"SCROLLLOCK_ON",  VK_SCROLL,   PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOn},
    {"SCROLLLOCK_OFF", VK_SCROLL,   PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOff},
    {"REPEAT",         kVkNotWritten,   PRESS_TAP,  OP_REPEAT,       KW_REPEAT},
    {"END_REPEAT",     kVkNotWritten,   PRESS_TAP,  OP_END_REPEAT,   KW_ACTION},
    {"DELAY",          kVkNotWritten,   PRESS_TAP,  OP_DELAY,        KW_DELAY},
};
// clang-format on

// A lock-state keyword taps its key only when the toggle is not already as wanted. Only the low
// byte of the key state carries the toggle; the high bit says whether the key is held.
KeywordClass ClassifyLockState(const KeywordRow& row) {
    const auto toggle = static_cast<std::uint8_t>(lk::GetKeyState(row.vk));
    const bool tapNeeded = row.lock == LockWanted::kOn ? toggle == 0 : toggle == 1;
    return tapNeeded ? KW_ACTION : KW_NO_CHANGE;
}

}  // namespace

KeywordClass CKeystrokeEngine::ClassifyKeyword(const std::string& keyword, KeyAction& action) {
    action.press = PRESS_TAP;
    action.op = OP_KEY;
    for (const KeywordRow& row : kKeywords) {
        if (row.text != keyword) {
            continue;
        }
        if (row.vk != kVkNotWritten) {
            action.vk = static_cast<std::uint8_t>(row.vk);
        }
        action.press = row.press;
        action.op = row.op;
        const KeywordClass keywordClass =
            row.lock == LockWanted::kNotALockState ? row.keywordClass : ClassifyLockState(row);
        action.scan = lk::MapVirtualKeyA(action.vk, MAPVK_VK_TO_VSC);
        return keywordClass;
    }
    return KW_NONE;
}
