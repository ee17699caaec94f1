#pragma once
// Every key that the keystroke engine, the keyboard layouts and the event listings know: its
// virtual-key code, its name and where it sits on a PC keyboard. Backends that turn virtual-key
// codes into their system's own key numbers read it too, so it holds only what is true of the
// keys themselves, whatever the layout.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace lk {

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): a row reads key, name, scan code.
struct KeyInfo {
    BYTE vk;
    // The script keyword that names the key where there is one ("ENTER", "F5", "CTRL"),
    // otherwise the key's own name ("A", "7", "SPACE", "OEM_MINUS").
    const char* name;
    // The key's set-1 make code without its prefix, as MapVirtualKeyA answers it. For a key of
    // the main block, the X11 keycode is this plus 8.
    BYTE scan;
    // The make code carries a prefix (E0, or E1 for Pause), so the bare scan code also names
    // another key (Home shares 0x47 with keypad 7): the scan code alone does not find it.
    bool extended;
};

namespace key_table_detail {

// clang-format off
inline constexpr KeyInfo kKeys[] = {
    {VK_ESCAPE,      "ESC",        0x01, false},
    {'1',            "1",          0x02, false},
    {'2',            "2",          0x03, false},
    {'3',            "3",          0x04, false},
    {'4',            "4",          0x05, false},
    {'5',            "5",          0x06, false},
    {'6',            "6",          0x07, false},
    {'7',            "7",          0x08, false},
    {'8',            "8",          0x09, false},
    {'9',            "9",          0x0A, false},
    {'0',            "0",          0x0B, false},
    {VK_OEM_MINUS,   "OEM_MINUS",  0x0C, false},
    {VK_OEM_PLUS,    "OEM_PLUS",   0x0D, false},
    {VK_BACK,        "BACK",       0x0E, false},
    {VK_TAB,         "TAB",        0x0F, false},
    {'Q',            "Q",          0x10, false},
    {'W',            "W",          0x11, false},
    {'E',            "E",          0x12, false},
    {'R',            "R",          0x13, false},
    {'T',            "T",          0x14, false},
    {'Y',            "Y",          0x15, false},
    {'U',            "U",          0x16, false},
    {'I',            "I",          0x17, false},
    {'O',            "O",          0x18, false},
    {'P',            "P",          0x19, false},
    {VK_OEM_4,       "OEM_4",      0x1A, false},
    {VK_OEM_6,       "OEM_6",      0x1B, false},
    {VK_RETURN,      "ENTER",      0x1C, false},
    {VK_CONTROL,     "CTRL",       0x1D, false},
    {'A',            "A",          0x1E, false},
    {'S',            "S",          0x1F, false},
    {'D',            "D",          0x20, false},
    {'F',            "F",          0x21, false},
    {'G',            "G",          0x22, false},
    {'H',            "H",          0x23, false},
    {'J',            "J",          0x24, false},
    {'K',            "K",          0x25, false},
    {'L',            "L",          0x26, false},
    {VK_OEM_1,       "OEM_1",      0x27, false},
    {VK_OEM_7,       "OEM_7",      0x28, false},
    {VK_OEM_3,       "OEM_3",      0x29, false},
    {VK_SHIFT,       "SHIFT",      0x2A, false},
    {VK_OEM_5,       "OEM_5",      0x2B, false},
    {'Z',            "Z",          0x2C, false},
    {'X',            "X",          0x2D, false},
    {'C',            "C",          0x2E, false},
    {'V',            "V",          0x2F, false},
    {'B',            "B",          0x30, false},
    {'N',            "N",          0x31, false},
    {'M',            "M",          0x32, false},
    {VK_OEM_COMMA,   "OEM_COMMA",  0x33, false},
    {VK_OEM_PERIOD,  "OEM_PERIOD", 0x34, false},
    {VK_OEM_2,       "OEM_2",      0x35, false},
    {VK_MULTIPLY,    "MULTIPLY",   0x37, false},
    {VK_MENU,        "ALT",        0x38, false},
    {VK_SPACE,       "SPACE",      0x39, false},
    {VK_CAPITAL,     "CAPSLOCK",   0x3A, false},
    {VK_F1,          "F1",         0x3B, false},
    {VK_F1 + 1,      "F2",         0x3C, false},
    {VK_F1 + 2,      "F3",         0x3D, false},
    {VK_F1 + 3,      "F4",         0x3E, false},
    {VK_F1 + 4,      "F5",         0x3F, false},
    {VK_F1 + 5,      "F6",         0x40, false},
    {VK_F1 + 6,      "F7",         0x41, false},
    {VK_F1 + 7,      "F8",         0x42, false},
    {VK_F1 + 8,      "F9",         0x43, false},
    {VK_F1 + 9,      "F10",        0x44, false},
    {VK_NUMLOCK,     "NUMLOCK",    0x45, false},
    {VK_SCROLL,      "SCROLLLOCK", 0x46, false},
    {VK_NUMPAD0 + 7, "NUMPAD7",    0x47, false},
    {VK_NUMPAD0 + 8, "NUMPAD8",    0x48, false},
    {VK_NUMPAD9,     "NUMPAD9",    0x49, false},
    {VK_SUBTRACT,    "SUBTRACT",   0x4A, false},
    {VK_NUMPAD0 + 4, "NUMPAD4",    0x4B, false},
    {VK_NUMPAD0 + 5, "NUMPAD5",    0x4C, false},
    {VK_NUMPAD0 + 6, "NUMPAD6",    0x4D, false},
    {VK_ADD,         "ADD",        0x4E, false},
    {VK_NUMPAD0 + 1, "NUMPAD1",    0x4F, false},
    {VK_NUMPAD0 + 2, "NUMPAD2",    0x50, false},
    {VK_NUMPAD0 + 3, "NUMPAD3",    0x51, false},
    {VK_NUMPAD0,     "NUMPAD0",    0x52, false},
    {VK_DECIMAL,     "DECIMAL",    0x53, false},
    {VK_OEM_102,     "OEM_102",    0x56, false},
    {VK_F1 + 10,     "F11",        0x57, false},
    {VK_F12,         "F12",        0x58, false},
    {VK_LSHIFT,      "LSHIFT",     0x2A, false},
    {VK_RSHIFT,      "RSHIFT",     0x36, false},
    {VK_LCONTROL,    "LCTRL",      0x1D, false},
    {VK_LMENU,       "LALT",       0x38, false},
    // Keys whose make code has a prefix. Print Screen answers 0x54, the code it sends with ALT
    // held (SysRq), as MapVirtualKeyA does; Pause shares 0x45 with Num Lock behind its E1.
    {VK_RCONTROL,    "RCTRL",      0x1D, true},
    {VK_RMENU,       "RALT",       0x38, true},
    {VK_DIVIDE,      "DIVIDE",     0x35, true},
    {VK_PAUSE,       "PAUSE",      0x45, true},
    {VK_SNAPSHOT,    "PRINTSCRN",  0x54, true},
    {VK_HOME,        "HOME",       0x47, true},
    {VK_UP,          "UP",         0x48, true},
    {VK_PRIOR,       "PAGEUP",     0x49, true},
    {VK_LEFT,        "LEFT",       0x4B, true},
    {VK_RIGHT,       "RIGHT",      0x4D, true},
    {VK_END,         "END",        0x4F, true},
    {VK_DOWN,        "DOWN",       0x50, true},
    {VK_NEXT,        "PAGEDOWN",   0x51, true},
    {VK_INSERT,      "INSERT",     0x52, true},
    {VK_DELETE,      "DELETE",     0x53, true},
    {VK_LWIN,        "LWIN",       0x5B, true},
    {VK_RWIN,        "RWIN",       0x5C, true},
    {VK_APPS,        "APPS",       0x5D, true},
};
// clang-format on

inline constexpr std::size_t kNoKey = std::size(kKeys);

// Row of each virtual-key code in kKeys, kNoKey for a code that names no key.
constexpr std::array<std::size_t, 256> MakeIndex() {
    std::array<std::size_t, 256> index{};
    index.fill(kNoKey);
    for (std::size_t row = 0; row < std::size(kKeys); ++row) {
        index[kKeys[row].vk] = row;
    }
    return index;
}

inline constexpr std::array<std::size_t, 256> kIndex = MakeIndex();

constexpr bool EveryCodeAndNameOnce() {
    for (std::size_t row = 0; row < std::size(kKeys); ++row) {
        if (kIndex[kKeys[row].vk] != row) {
            return false;
        }
        for (std::size_t other = 0; other < row; ++other) {
            if (std::string_view(kKeys[row].name) == kKeys[other].name) {
                return false;
            }
        }
    }
    return true;
}
static_assert(EveryCodeAndNameOnce(), "a key is listed twice");

}  // namespace key_table_detail

constexpr std::span<const KeyInfo> KeyTable() {
    return key_table_detail::kKeys;
}

// The key with virtual-key code `vk`, null when no key has it.
constexpr const KeyInfo* FindKey(BYTE vk) {
    const std::size_t row = key_table_detail::kIndex[vk];
    return row == key_table_detail::kNoKey ? nullptr : &key_table_detail::kKeys[row];
}

// The key called `name`, exactly as the table spells it; null when none is.
constexpr const KeyInfo* FindKeyByName(std::string_view name) {
    for (const KeyInfo& key : KeyTable()) {
        if (name == key.name) {
            return &key;
        }
    }
    return nullptr;
}

// The key's name, or its code in hex ("0xE8") when the table does not know it.
std::string KeyName(BYTE vk);

}  // namespace lk
