#pragma once
// One compiled keystroke step, and the codes the compiler and the executor share.

#include <cstdint>
#include <vector>

// How a key action's key is pressed.
enum PressCode : std::int32_t {
    PRESS_DOWN = 0,  // key down only
    PRESS_UP = 1,    // key up only
    PRESS_TAP = 2,   // key down, then key up
};

// What the executor does with a key action.
enum OpCode : std::int32_t {
    OP_KEY = 0,
    OP_SHIFT_LOCK = 1,
    OP_SHIFT_UNLOCK = 2,
    OP_CTRL_LOCK = 3,
    OP_CTRL_UNLOCK = 4,
    OP_ALT_LOCK = 5,
    OP_ALT_UNLOCK = 6,
    OP_DELAY = 7,
    OP_REPEAT = 8,
    OP_END_REPEAT = 9,
    // Types the character whose Unicode value is `arg` exactly, whatever the layout and the lock
    // keys (IKeyboard::TypeCharacter). Only literal text compiles to it.
    OP_TYPE_CHARACTER = 10,
};

// A plain value record. `press` and `op` hold the codes above but stay plain 32-bit integers,
// because the executor must cope with any value in them.
struct KeyAction {
    std::uint8_t vk = 0;
    std::uint32_t scan = 0;
    std::int32_t press = PRESS_TAP;
    std::int32_t op = OP_KEY;
    std::int32_t arg =
        0;  // milliseconds of OP_DELAY, count of OP_REPEAT, OP_TYPE_CHARACTER's character

    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

using ActionList = std::vector<KeyAction>;

// What a keyword text between "<" and its terminator stands for.
enum KeywordClass : std::int32_t {
    KW_NONE = 0,
    KW_NO_CHANGE = 1,
    KW_ACTION = 2,
    KW_ALT = 3,
    KW_CTRL = 4,
    KW_SHIFT = 5,
    KW_CTRL_ALT = 6,
    KW_CTRL_SHIFT = 7,
    KW_ALT_SHIFT = 8,
    KW_CTRL_ALT_SHIFT = 9,
    KW_REPEAT = 10,
    KW_DELAY = 11,
};
