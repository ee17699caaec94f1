#include "platform/keys/us_layout.h"

#include <array>
#include <cstdint>

#include "platform/keys/key_table.h"

namespace lk {
namespace {

constexpr int kNone = -1;

// The bytes a key types under each modifier state (kNone where it types nothing). Keys that type
// nothing at all are left out: the numeric keypad among them, because VkKeyScanA never answers
// with a keypad key.
struct TypingKey {
    BYTE vk;
    int plain;
    int shifted;
    int ctrl;
    int ctrlShifted;
};

constexpr int Ctrl(char letter) {
    return letter - 'A' + 1;
}

// clang-format off
constexpr TypingKey kKeys[] = {
    // vk              plain   shifted ctrl       ctrl+shift
    {VK_ESCAPE,       0x1B,   0x1B,   0x1B,      kNone},
    {'1',             '1',    '!',    kNone,     kNone},
    {'2',             '2',    '@',    kNone,     0x00},
    {'3',             '3',    '#',    kNone,     kNone},
    {'4',             '4',    '$',    kNone,     kNone},
    {'5',             '5',    '%',    kNone,     kNone},
    {'6',             '6',    '^',    kNone,     0x1E},
    {'7',             '7',    '&',    kNone,     kNone},
    {'8',             '8',    '*',    kNone,     kNone},
    {'9',             '9',    '(',    kNone,     kNone},
    {'0',             '0',    ')',    kNone,     kNone},
    {VK_OEM_MINUS,    '-',    '_',    kNone,     0x1F},
    {VK_OEM_PLUS,     '=',    '+',    kNone,     kNone},
    {VK_BACK,         '\b',   '\b',   0x7F,      kNone},
    {VK_TAB,          '\t',   '\t',   kNone,     kNone},
    {'Q',             'q',    'Q',    Ctrl('Q'), kNone},
    {'W',             'w',    'W',    Ctrl('W'), kNone},
    {'E',             'e',    'E',    Ctrl('E'), kNone},
    {'R',             'r',    'R',    Ctrl('R'), kNone},
    {'T',             't',    'T',    Ctrl('T'), kNone},
    {'Y',             'y',    'Y',    Ctrl('Y'), kNone},
    {'U',             'u',    'U',    Ctrl('U'), kNone},
    {'I',             'i',    'I',    Ctrl('I'), kNone},
    {'O',             'o',    'O',    Ctrl('O'), kNone},
    {'P',             'p',    'P',    Ctrl('P'), kNone},
    {VK_OEM_4,        '[',    '{',    0x1B,      kNone},
    {VK_OEM_6,        ']',    '}',    0x1D,      kNone},
    {VK_RETURN,       '\r',   '\r',   '\n',      kNone},
    {'A',             'a',    'A',    Ctrl('A'), kNone},
    {'S',             's',    'S',    Ctrl('S'), kNone},
    {'D',             'd',    'D',    Ctrl('D'), kNone},
    {'F',             'f',    'F',    Ctrl('F'), kNone},
    {'G',             'g',    'G',    Ctrl('G'), kNone},
    {'H',             'h',    'H',    Ctrl('H'), kNone},
    {'J',             'j',    'J',    Ctrl('J'), kNone},
    {'K',             'k',    'K',    Ctrl('K'), kNone},
    {'L',             'l',    'L',    Ctrl('L'), kNone},
    {VK_OEM_1,        ';',    ':',    kNone,     kNone},
    {VK_OEM_7,        '\'',   '"',    kNone,     kNone},
    {VK_OEM_3,        '`',    '~',    kNone,     kNone},
    {VK_OEM_5,        '\\',   '|',    0x1C,      kNone},
    {'Z',             'z',    'Z',    Ctrl('Z'), kNone},
    {'X',             'x',    'X',    Ctrl('X'), kNone},
    {'C',             'c',    'C',    Ctrl('C'), kNone},
    {'V',             'v',    'V',    Ctrl('V'), kNone},
    {'B',             'b',    'B',    Ctrl('B'), kNone},
    {'N',             'n',    'N',    Ctrl('N'), kNone},
    {'M',             'm',    'M',    Ctrl('M'), kNone},
    {VK_OEM_COMMA,    ',',    '<',    kNone,     kNone},
    {VK_OEM_PERIOD,   '.',    '>',    kNone,     kNone},
    {VK_OEM_2,        '/',    '?',    kNone,     kNone},
    {VK_SPACE,        ' ',    ' ',    ' ',       kNone},
    {VK_OEM_102,      '\\',   '|',    0x1C,      kNone},
};
// clang-format on

// The modifier states in the order VkKeyScanA prefers them: a byte that several keys type is
// answered with the key that needs the fewest modifiers, and among equals the one listed first.
// So Esc, not CTRL+[, answers 0x1B, and the plain Enter answers '\r' while '\n' needs CTRL.
constexpr int kShiftBit = 0x100;
constexpr int kCtrlBit = 0x200;

constexpr std::array<SHORT, 256> MakeKeyScanTable() {
    std::array<SHORT, 256> table{};
    table.fill(-1);
    for (const int state : {0, kShiftBit, kCtrlBit, kCtrlBit | kShiftBit}) {
        for (const TypingKey& key : kKeys) {
            const int typed = state == 0           ? key.plain
                              : state == kShiftBit ? key.shifted
                              : state == kCtrlBit  ? key.ctrl
                                                   : key.ctrlShifted;
            if (typed != kNone && table[static_cast<std::size_t>(typed)] == -1) {
                table[static_cast<std::size_t>(typed)] = static_cast<SHORT>(state | key.vk);
            }
        }
    }
    return table;
}

constexpr std::array<SHORT, 256> kKeyScanTable = MakeKeyScanTable();

}  // namespace

SHORT UsLayout::VkKeyScanA(char ch) const {
    return kKeyScanTable[static_cast<unsigned char>(ch)];
}

UINT UsLayout::MapVirtualKeyA(UINT code, UINT mapType) const {
    if (mapType != MAPVK_VK_TO_VSC || code > 0xFF) {
        return 0;
    }
    const KeyInfo* key = FindKey(static_cast<BYTE>(code));
    return key == nullptr ? 0 : key->scan;
}

int UsLayout::CharacterOf(BYTE vk, bool shift, bool ctrl) const {
    for (const TypingKey& key : kKeys) {
        if (key.vk == vk) {
            if (ctrl) {
                return shift ? key.ctrlShifted : key.ctrl;
            }
            return shift ? key.shifted : key.plain;
        }
    }
    return kNone;
}

}  // namespace lk
