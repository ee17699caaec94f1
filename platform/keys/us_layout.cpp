#include "platform/keys/us_layout.h"

#include <array>
#include <cstdint>

#include "platform/keys/key_table.h"
#include "platform/keys/typed_characters.h"

namespace lk {
namespace {

constexpr int kNone = -1;

// The printable bytes a key types, plain and with SHIFT. Keys that type no printable byte are
// left out: the numeric keypad among them, because VkKeyScanA never answers with a keypad key.
// The control characters, and what keys type with CTRL, are those of every Windows layout.
struct TypingKey {
    BYTE vk;
    char plain;
    char shifted;
};

// clang-format off
constexpr TypingKey kKeys[] = {
    // vk              plain   shifted
    {'1',             '1',    '!'},
    {'2',             '2',    '@'},
    {'3',             '3',    '#'},
    {'4',             '4',    '$'},
    {'5',             '5',    '%'},
    {'6',             '6',    '^'},
    {'7',             '7',    '&'},
    {'8',             '8',    '*'},
    {'9',             '9',    '('},
    {'0',             '0',    ')'},
    {VK_OEM_MINUS,    '-',    '_'},
    {VK_OEM_PLUS,     '=',    '+'},
    {'Q',             'q',    'Q'},
    {'W',             'w',    'W'},
    {'E',             'e',    'E'},
    {'R',             'r',    'R'},
    {'T',             't',    'T'},
    {'Y',             'y',    'Y'},
    {'U',             'u',    'U'},
    {'I',             'i',    'I'},
    {'O',             'o',    'O'},
    {'P',             'p',    'P'},
    {VK_OEM_4,        '[',    '{'},
    {VK_OEM_6,        ']',    '}'},
    {'A',             'a',    'A'},
    {'S',             's',    'S'},
    {'D',             'd',    'D'},
    {'F',             'f',    'F'},
    {'G',             'g',    'G'},
    {'H',             'h',    'H'},
    {'J',             'j',    'J'},
    {'K',             'k',    'K'},
    {'L',             'l',    'L'},
    {VK_OEM_1,        ';',    ':'},
    {VK_OEM_7,        '\'',   '"'},
    {VK_OEM_3,        '`',    '~'},
    {VK_OEM_5,        '\\',   '|'},
    {'Z',             'z',    'Z'},
    {'X',             'x',    'X'},
    {'C',             'c',    'C'},
    {'V',             'v',    'V'},
    {'B',             'b',    'B'},
    {'N',             'n',    'N'},
    {'M',             'm',    'M'},
    {VK_OEM_COMMA,    ',',    '<'},
    {VK_OEM_PERIOD,   '.',    '>'},
    {VK_OEM_2,        '/',    '?'},
    {VK_SPACE,        ' ',    ' '},
    {VK_OEM_102,      '\\',   '|'},
};
// clang-format on

// A byte that several keys type is answered with the key that needs the fewest modifiers, and
// among equals the one listed first: printable keys before control keys, so the space bar, not
// CTRL+space, answers ' '.
constexpr std::array<SHORT, 256> MakeKeyScanTable() {
    std::array<SHORT, 256> table{};
    table.fill(kNoKeyScan);
    for (const SHORT state : {SHORT{0}, kScanShiftBit}) {
        for (const TypingKey& key : kKeys) {
            auto& entry = table[static_cast<unsigned char>(state == 0 ? key.plain : key.shifted)];
            if (entry == kNoKeyScan) {
                entry = static_cast<SHORT>(state | key.vk);
            }
        }
    }
    return table;
}

constexpr std::array<SHORT, 256> kKeyScanTable = MakeKeyScanTable();

}  // namespace

SHORT UsLayout::VkKeyScanA(char ch) const {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) {
        return ControlCharacterScan(byte, [](BYTE vk) { return FindKey(vk) != nullptr; });
    }
    return kKeyScanTable[byte];
}

UINT UsLayout::MapVirtualKeyA(UINT code, UINT mapType) const {
    if (mapType != MAPVK_VK_TO_VSC || code > 0xFF) {
        return 0;
    }
    const KeyInfo* key = FindKey(static_cast<BYTE>(code));
    return key == nullptr ? 0 : key->scan;
}

int UsLayout::CharacterOf(BYTE vk, bool shift, bool ctrl) const {
    if (const auto control = ControlCharacterOf(vk, shift, ctrl)) {
        return *control;
    }
    if (ctrl) {
        return kNone;
    }
    for (const TypingKey& key : kKeys) {
        if (key.vk == vk) {
            return static_cast<unsigned char>(shift ? key.shifted : key.plain);
        }
    }
    return kNone;
}

}  // namespace lk
