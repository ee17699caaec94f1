#pragma once
// Expected key actions, spelled the way the compiled lists are read: ShiftDown(), Tap('A'), ...
// The scan codes come from the simulated US layout, as the compiler's own would.

#include <initializer_list>
#include <ostream>
#include <string>

#include "engine/key_action.h"
#include "platform/cp1252_text.h"
#include "platform/keys/us_layout.h"

namespace engine_test {

inline KeyAction Key(lk::BYTE vk, PressCode press, OpCode op = OP_KEY) {
    KeyAction action;
    action.vk = vk;
    action.scan = lk::UsLayout{}.MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    action.press = press;
    action.op = op;
    return action;
}

inline KeyAction TapKey(lk::BYTE vk) {
    return Key(vk, PRESS_TAP);
}
inline KeyAction ShiftDown() {
    return Key(VK_SHIFT, PRESS_DOWN);
}
inline KeyAction ShiftUp() {
    return Key(VK_SHIFT, PRESS_UP);
}
inline KeyAction CtrlDown() {
    return Key(VK_CONTROL, PRESS_DOWN);
}
inline KeyAction CtrlUp() {
    return Key(VK_CONTROL, PRESS_UP);
}
inline KeyAction AltDown() {
    return Key(VK_MENU, PRESS_DOWN);
}
inline KeyAction AltUp() {
    return Key(VK_MENU, PRESS_UP);
}

// An action that carries only its op and arg: OP_REPEAT, OP_DELAY, OP_END_REPEAT.
inline KeyAction Counted(OpCode op, std::int32_t arg = 0) {
    KeyAction action;
    action.op = op;
    action.arg = arg;
    return action;
}

// Zeroes what no one reads, so that lists can be compared whole: the key of OP_REPEAT, OP_DELAY
// and OP_END_REPEAT, and the arg of every action but those and OP_TYPE_CHARACTER.
inline ActionList Comparable(ActionList actions) {
    for (KeyAction& action : actions) {
        if (action.op >= OP_DELAY && action.op <= OP_END_REPEAT) {
            action.vk = 0;
            action.scan = 0;
        }
        if (action.op != OP_DELAY && action.op != OP_REPEAT && action.op != OP_TYPE_CHARACTER) {
            action.arg = 0;
        }
    }
    return actions;
}

// What one character compiles to on its own: the tap wrapped in the modifiers the layout asks for.
inline ActionList Tap(char ch) {
    const auto result = static_cast<std::uint16_t>(lk::UsLayout{}.VkKeyScanA(ch));
    const bool shift = (result & 0x100U) != 0;
    const bool ctrl = (result & 0x200U) != 0;
    const bool alt = (result & 0x400U) != 0;
    ActionList actions;
    if (shift) {
        actions.push_back(ShiftDown());
    }
    if (ctrl) {
        actions.push_back(CtrlDown());
    }
    if (alt) {
        actions.push_back(AltDown());
    }
    actions.push_back(TapKey(static_cast<lk::BYTE>(result & 0xFFU)));
    if (alt) {
        actions.push_back(AltUp());
    }
    if (ctrl) {
        actions.push_back(CtrlUp());
    }
    if (shift) {
        actions.push_back(ShiftUp());
    }
    return actions;
}

inline ActionList TapAll(const std::string& text) {
    ActionList actions;
    for (const char ch : text) {
        const ActionList one = Tap(ch);
        actions.insert(actions.end(), one.begin(), one.end());
    }
    return actions;
}

// One character typed exactly, whatever the layout.
inline KeyAction TypeExactly(char32_t character) {
    return Counted(OP_TYPE_CHARACTER, static_cast<std::int32_t>(character));
}

// What literal text compiles to: each printable byte its Windows-1252 character typed exactly
// (an undefined byte its C1 control, which types nothing), each control byte its keys.
inline ActionList LiteralAll(const std::string& text) {
    ActionList actions;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F) {
            const ActionList keys = Tap(ch);
            actions.insert(actions.end(), keys.begin(), keys.end());
        } else {
            actions.push_back(TypeExactly(lk::Cp1252ToUnicode(byte).value_or(byte)));
        }
    }
    return actions;
}

// Joins single actions and whole lists in order: Join({CtrlDown()}, Tap('c'), {CtrlUp()}).
inline ActionList Join(std::initializer_list<ActionList> parts) {
    ActionList joined;
    for (const ActionList& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

}  // namespace engine_test

inline void PrintTo(const KeyAction& action, std::ostream* out) {
    *out << "{vk 0x" << std::hex << static_cast<int>(action.vk) << ", scan 0x" << action.scan
         << std::dec << ", press " << action.press << ", op " << action.op << ", arg " << action.arg
         << "}";
}
