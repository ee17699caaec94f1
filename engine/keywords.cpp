// The keyword table: what the text between "<" and its terminator stands for.

#include <cstdint>
#include <string_view>

#include "engine/keystroke_engine.h"
#include "platform/keyboard.h"
#include "platform/keys/key_table.h"

namespace {

// How a lock-state keyword decides whether the lock key needs a tap.
enum class LockWanted { kNotALockState, kOn, kOff };

// Lies outside the 0 to 255 range of virtual-key codes, so it cannot be mistaken for a key. The
// bare modifiers and chords, REPEAT, END_REPEAT and DELAY carry it, and ClassifyKeyword then
// leaves the caller's vk in place.
constexpr int kVkNotWritten = -1;

// One keyword and what it writes into an action. Rows that leave out the last field are not
// lock-state keywords. For the _ON and _OFF rows, keywordClass is only the table's own answer:
// KeywordClassOf returns it, while ClassifyKeyword replaces it with the result of
// ClassifyLockState.
struct KeywordRow {
    std::string_view text;
    int vk;
    PressCode press;
    OpCode op;
    KeywordClass keywordClass;
    LockWanted lock = LockWanted::kNotALockState;
};

// The virtual-key code of a key of the key table; a name the table lacks does not compile.
constexpr int Key(std::string_view name) {
    // The result is dereferenced without a check. That holds because kKeywords is constexpr, so
    // each lookup runs during compilation, where a missing entry is an error; a call made at run
    // time would lose this guard.
    return lk::FindKeyByName(name)->vk;
}

// clang-format off
constexpr KeywordRow kKeywords[] = {
    {"ENTER",          Key("ENTER"),      PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"BACK",           Key("BACK"),       PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"TAB",            Key("TAB"),        PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"SHIFT",          kVkNotWritten,     PRESS_TAP,  OP_KEY,          KW_SHIFT},
    {"CTRL",           kVkNotWritten,     PRESS_TAP,  OP_KEY,          KW_CTRL},
    {"ALT",            kVkNotWritten,     PRESS_TAP,  OP_KEY,          KW_ALT},
    {"CTRL+ALT",       kVkNotWritten,     PRESS_TAP,  OP_KEY,          KW_CTRL_ALT},
    {"CTRL+SHIFT",     kVkNotWritten,     PRESS_TAP,  OP_KEY,          KW_CTRL_SHIFT},
    {"CTRL+ALT+SHIFT", kVkNotWritten,     PRESS_TAP,  OP_KEY,          KW_CTRL_ALT_SHIFT},
    {"ALT+SHIFT",      kVkNotWritten,     PRESS_TAP,  OP_KEY,          KW_ALT_SHIFT},
    {"CTRL_LOCK",      Key("CTRL"),       PRESS_DOWN, OP_CTRL_LOCK,    KW_ACTION},
    {"CTRL_UNLOCK",    Key("CTRL"),       PRESS_UP,   OP_CTRL_UNLOCK,  KW_ACTION},
    {"ALT_LOCK",       Key("ALT"),        PRESS_DOWN, OP_ALT_LOCK,     KW_ACTION},
    {"ALT_UNLOCK",     Key("ALT"),        PRESS_UP,   OP_ALT_UNLOCK,   KW_ACTION},
    {"SHIFT_LOCK",     Key("SHIFT"),      PRESS_DOWN, OP_SHIFT_LOCK,   KW_ACTION},
    {"SHIFT_UNLOCK",   Key("SHIFT"),      PRESS_UP,   OP_SHIFT_UNLOCK, KW_ACTION},
    {"PAUSE",          Key("PAUSE"),      PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"CAPSLOCK",       Key("CAPSLOCK"),   PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"CAPSLOCK_ON",    Key("CAPSLOCK"),   PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOn},
    {"CAPSLOCK_OFF",   Key("CAPSLOCK"),   PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOff},
    {"ESC",            Key("ESC"),        PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"PAGEUP",         Key("PAGEUP"),     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"PAGEDOWN",       Key("PAGEDOWN"),   PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"END",            Key("END"),        PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"HOME",           Key("HOME"),       PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"LEFT",           Key("LEFT"),       PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"UP",             Key("UP"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"RIGHT",          Key("RIGHT"),      PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"DOWN",           Key("DOWN"),       PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"PRINTSCRN",      Key("PRINTSCRN"),  PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"INSERT",         Key("INSERT"),     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"DELETE",         Key("DELETE"),     PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"LWIN",           Key("LWIN"),       PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"RWIN",           Key("RWIN"),       PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"APPS",           Key("APPS"),       PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD0",        Key("NUMPAD0"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD1",        Key("NUMPAD1"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD2",        Key("NUMPAD2"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD3",        Key("NUMPAD3"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD4",        Key("NUMPAD4"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD5",        Key("NUMPAD5"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD6",        Key("NUMPAD6"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD7",        Key("NUMPAD7"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD8",        Key("NUMPAD8"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMPAD9",        Key("NUMPAD9"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F1",             Key("F1"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F2",             Key("F2"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F3",             Key("F3"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F4",             Key("F4"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F5",             Key("F5"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F6",             Key("F6"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F7",             Key("F7"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F8",             Key("F8"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F9",             Key("F9"),         PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F10",            Key("F10"),        PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F11",            Key("F11"),        PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"F12",            Key("F12"),        PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMLOCK",        Key("NUMLOCK"),    PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"NUMLOCK_ON",     Key("NUMLOCK"),    PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOn},
    {"NUMLOCK_OFF",    Key("NUMLOCK"),    PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOff},
    {"SCROLLLOCK",     Key("SCROLLLOCK"), PRESS_TAP,  OP_KEY,          KW_ACTION},
    {"SCROLLLOCK_ON",  Key("SCROLLLOCK"), PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOn},
    {"SCROLLLOCK_OFF", Key("SCROLLLOCK"), PRESS_TAP,  OP_KEY,          KW_ACTION, LockWanted::kOff},
    {"REPEAT",         kVkNotWritten,     PRESS_TAP,  OP_REPEAT,       KW_REPEAT},
    {"END_REPEAT",     kVkNotWritten,     PRESS_TAP,  OP_END_REPEAT,   KW_ACTION},
    {"DELAY",          kVkNotWritten,     PRESS_TAP,  OP_DELAY,        KW_DELAY},
};
// clang-format on

// A lock-state keyword taps its key only when the toggle is not already as wanted. Only the low
// byte of the key state carries the toggle; the high bit says whether the key is held.
KeywordClass ClassifyLockState(const KeywordRow& row) {
    // The cast drops the held bit: 0x8001, held and toggled on, becomes 1, and 0x8000, held but
    // toggled off, becomes 0. The state is that of the moment of this call, not of the moment the
    // action is played.
    const auto toggle = static_cast<std::uint8_t>(lk::GetKeyState(row.vk));
    // With the toggle at 1, CAPSLOCK_ON yields KW_NO_CHANGE and CAPSLOCK_OFF yields KW_ACTION; at
    // 0 it is the reverse. Any value but kOn is treated as kOff, so rows marked kNotALockState
    // have to be kept out by the caller.
    const bool tapNeeded = row.lock == LockWanted::kOn ? toggle == 0 : toggle == 1;
    return tapNeeded ? KW_ACTION : KW_NO_CHANGE;
}

}  // namespace

// Looks the class up without reading the keyboard or filling an action, so the answer depends on
// the text alone. CAPSLOCK_ON is KW_ACTION here even when ClassifyKeyword would find that nothing
// needs to change.
KeywordClass CKeystrokeEngine::KeywordClassOf(std::string_view keyword) {
    for (const KeywordRow& row : kKeywords) {
        // The whole text has to match, case included: "enter" finds nothing, and "CTRL" does not
        // stop at "CTRL+ALT". As no text occurs twice, the order of the rows does not affect the
        // result.
        if (row.text == keyword) {
            return row.keywordClass;
        }
    }
    return KW_NONE;
}

// Fills press, op, vk and scan from the matching row and leaves arg alone. The action is filled in
// for KW_NO_CHANGE too, looking just like a real tap, so only the returned class tells the caller
// that no tap is needed.
KeywordClass CKeystrokeEngine::ClassifyKeyword(const std::string& keyword, KeyAction& action) {
    // Set before the search, so an unknown keyword still leaves a plain key tap in press and op,
    // with vk and scan as the caller passed them.
    action.press = PRESS_TAP;
    action.op = OP_KEY;
    for (const KeywordRow& row : kKeywords) {
        if (row.text != keyword) {
            continue;
        }
        // Without this test the marker -1 would be narrowed to 255 and stored as a key code.
        if (row.vk != kVkNotWritten) {
            action.vk = static_cast<std::uint8_t>(row.vk);
        }
        // Press and op work together in the executor: CTRL_LOCK becomes a key-down whose op sets
        // the lock flag, and CTRL_UNLOCK a key-up whose op clears it. Since that op is not OP_KEY,
        // the key-up is not held back as the release of a locked modifier.
        action.press = row.press;
        action.op = row.op;
        // The keyboard is asked for its toggle state only for the _ON and _OFF rows.
        const KeywordClass keywordClass =
            row.lock == LockWanted::kNotALockState ? row.keywordClass : ClassifyLockState(row);
        // Taken from action.vk after the write above, not from row.vk, which may be the marker.
        // For a row without a key, the scan code therefore belongs to the vk the caller passed in.
        action.scan = lk::MapVirtualKeyA(action.vk, MAPVK_VK_TO_VSC);
        return keywordClass;
    }
    return KW_NONE;
}
