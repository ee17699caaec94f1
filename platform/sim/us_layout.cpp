/*
 * Answers keyboard-layout questions from one table of physical keys, whatever layout the machine
 * itself uses. Two lookup arrays are derived from it at compile time: byte to key with modifiers,
 * and key code to scan code. The reverse question, what a key types under given modifiers,
 * searches the table itself. A change to the layout therefore belongs in the table, where row
 * order matters when two keys type the same byte under the same modifiers.
 */
#include "platform/sim/us_layout.h"

#include <array>
#include <cstdint>

namespace lk {
namespace {

// Lies outside the byte range, so it cannot be confused with 0x00, which CTRL+SHIFT+2 really
// types.
constexpr int kNone = -1;

// One physical key: its code, its scan code and the byte it types under each modifier state
// (kNone where it types nothing). The numeric keypad types nothing here, because VkKeyScanA never
// answers with a keypad key; navigation keys report their scan code without the E0 prefix, as
// MapVirtualKeyA does.
struct Key {
    // Must be unique among the rows: a second row with the same code would overwrite the scan code
    // of the first and never be reached by CharacterOf.
    BYTE vk;
    BYTE scan;
    int plain;
    int shifted;
    int ctrl;
    int ctrlShifted;
};

// Takes an uppercase letter: 'Q' (0x51) gives 0x51 - 0x41 + 1 = 0x11. A lowercase one would land
// outside the control bytes, 'a' giving 0x21.
constexpr int Ctrl(char letter) {
    return letter - 'A' + 1;
}

// clang-format off
constexpr Key kKeys[] = {
    // vk              scan  plain   shifted ctrl       ctrl+shift
    {VK_ESCAPE,        0x01, 0x1B,   0x1B,   0x1B,      kNone},
    {'1',              0x02, '1',    '!',    kNone,     kNone},
    {'2',              0x03, '2',    '@',    kNone,     0x00},
    {'3',              0x04, '3',    '#',    kNone,     kNone},
    {'4',              0x05, '4',    '$',    kNone,     kNone},
    {'5',              0x06, '5',    '%',    kNone,     kNone},
    {'6',              0x07, '6',    '^',    kNone,     0x1E},
    {'7',              0x08, '7',    '&',    kNone,     kNone},
    {'8',              0x09, '8',    '*',    kNone,     kNone},
    {'9',              0x0A, '9',    '(',    kNone,     kNone},
    {'0',              0x0B, '0',    ')',    kNone,     kNone},
    {VK_OEM_MINUS,     0x0C, '-',    '_',    kNone,     0x1F},
    {VK_OEM_PLUS,      0x0D, '=',    '+',    kNone,     kNone},
    {VK_BACK,          0x0E, '\b',   '\b',   0x7F,      kNone},
    {VK_TAB,           0x0F, '\t',   '\t',   kNone,     kNone},
    {'Q',              0x10, 'q',    'Q',    Ctrl('Q'), kNone},
    {'W',              0x11, 'w',    'W',    Ctrl('W'), kNone},
    {'E',              0x12, 'e',    'E',    Ctrl('E'), kNone},
    {'R',              0x13, 'r',    'R',    Ctrl('R'), kNone},
    {'T',              0x14, 't',    'T',    Ctrl('T'), kNone},
    {'Y',              0x15, 'y',    'Y',    Ctrl('Y'), kNone},
    {'U',              0x16, 'u',    'U',    Ctrl('U'), kNone},
    {'I',              0x17, 'i',    'I',    Ctrl('I'), kNone},
    {'O',              0x18, 'o',    'O',    Ctrl('O'), kNone},
    {'P',              0x19, 'p',    'P',    Ctrl('P'), kNone},
    {VK_OEM_4,         0x1A, '[',    '{',    0x1B,      kNone},
    {VK_OEM_6,         0x1B, ']',    '}',    0x1D,      kNone},
    {VK_RETURN,        0x1C, '\r',   '\r',   '\n',      kNone},
    {VK_CONTROL,       0x1D, kNone,  kNone,  kNone,     kNone},
    {'A',              0x1E, 'a',    'A',    Ctrl('A'), kNone},
    {'S',              0x1F, 's',    'S',    Ctrl('S'), kNone},
    {'D',              0x20, 'd',    'D',    Ctrl('D'), kNone},
    {'F',              0x21, 'f',    'F',    Ctrl('F'), kNone},
    {'G',              0x22, 'g',    'G',    Ctrl('G'), kNone},
    {'H',              0x23, 'h',    'H',    Ctrl('H'), kNone},
    {'J',              0x24, 'j',    'J',    Ctrl('J'), kNone},
    {'K',              0x25, 'k',    'K',    Ctrl('K'), kNone},
    {'L',              0x26, 'l',    'L',    Ctrl('L'), kNone},
    {VK_OEM_1,         0x27, ';',    ':',    kNone,     kNone},
    {VK_OEM_7,         0x28, '\'',   '"',    kNone,     kNone},
    {VK_OEM_3,         0x29, '`',    '~',    kNone,     kNone},
    {VK_SHIFT,         0x2A, kNone,  kNone,  kNone,     kNone},
    {VK_OEM_5,         0x2B, '\\',   '|',    0x1C,      kNone},
    {'Z',              0x2C, 'z',    'Z',    Ctrl('Z'), kNone},
    {'X',              0x2D, 'x',    'X',    Ctrl('X'), kNone},
    {'C',              0x2E, 'c',    'C',    Ctrl('C'), kNone},
    {'V',              0x2F, 'v',    'V',    Ctrl('V'), kNone},
    {'B',              0x30, 'b',    'B',    Ctrl('B'), kNone},
    {'N',              0x31, 'n',    'N',    Ctrl('N'), kNone},
    {'M',              0x32, 'm',    'M',    Ctrl('M'), kNone},
    {VK_OEM_COMMA,     0x33, ',',    '<',    kNone,     kNone},
    {VK_OEM_PERIOD,    0x34, '.',    '>',    kNone,     kNone},
    {VK_OEM_2,         0x35, '/',    '?',    kNone,     kNone},
    {VK_SPACE,         0x39, ' ',    ' ',    ' ',       kNone},
    {VK_MENU,          0x38, kNone,  kNone,  kNone,     kNone},
    {VK_CAPITAL,       0x3A, kNone,  kNone,  kNone,     kNone},
    {VK_F1,            0x3B, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 1,        0x3C, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 2,        0x3D, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 3,        0x3E, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 4,        0x3F, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 5,        0x40, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 6,        0x41, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 7,        0x42, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 8,        0x43, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 9,        0x44, kNone,  kNone,  kNone,     kNone},
    {VK_F1 + 10,       0x57, kNone,  kNone,  kNone,     kNone},
    {VK_F12,           0x58, kNone,  kNone,  kNone,     kNone},
    {VK_NUMLOCK,       0x45, kNone,  kNone,  kNone,     kNone},
    {VK_PAUSE,         0x45, kNone,  kNone,  kNone,     kNone},
    {VK_SCROLL,        0x46, kNone,  kNone,  kNone,     kNone},
    {VK_SNAPSHOT,      0x54, kNone,  kNone,  kNone,     kNone},
    {VK_HOME,          0x47, kNone,  kNone,  kNone,     kNone},
    {VK_UP,            0x48, kNone,  kNone,  kNone,     kNone},
    {VK_PRIOR,         0x49, kNone,  kNone,  kNone,     kNone},
    {VK_LEFT,          0x4B, kNone,  kNone,  kNone,     kNone},
    {VK_RIGHT,         0x4D, kNone,  kNone,  kNone,     kNone},
    {VK_END,           0x4F, kNone,  kNone,  kNone,     kNone},
    {VK_DOWN,          0x50, kNone,  kNone,  kNone,     kNone},
    {VK_NEXT,          0x51, kNone,  kNone,  kNone,     kNone},
    {VK_INSERT,        0x52, kNone,  kNone,  kNone,     kNone},
    {VK_DELETE,        0x53, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD0 + 7,   0x47, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD0 + 8,   0x48, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD9,       0x49, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD0 + 4,   0x4B, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD0 + 5,   0x4C, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD0 + 6,   0x4D, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD0 + 1,   0x4F, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD0 + 2,   0x50, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD0 + 3,   0x51, kNone,  kNone,  kNone,     kNone},
    {VK_NUMPAD0,       0x52, kNone,  kNone,  kNone,     kNone},
    {VK_MULTIPLY,      0x37, kNone,  kNone,  kNone,     kNone},
    {VK_SUBTRACT,      0x4A, kNone,  kNone,  kNone,     kNone},
    {VK_ADD,           0x4E, kNone,  kNone,  kNone,     kNone},
    {VK_DECIMAL,       0x53, kNone,  kNone,  kNone,     kNone},
    {VK_DIVIDE,        0x35, kNone,  kNone,  kNone,     kNone},
    {VK_LWIN,          0x5B, kNone,  kNone,  kNone,     kNone},
    {VK_RWIN,          0x5C, kNone,  kNone,  kNone,     kNone},
    {VK_APPS,          0x5D, kNone,  kNone,  kNone,     kNone},
    {VK_LSHIFT,        0x2A, kNone,  kNone,  kNone,     kNone},
    {VK_RSHIFT,        0x36, kNone,  kNone,  kNone,     kNone},
    {VK_LCONTROL,      0x1D, kNone,  kNone,  kNone,     kNone},
    {VK_RCONTROL,      0x1D, kNone,  kNone,  kNone,     kNone},
    {VK_LMENU,         0x38, kNone,  kNone,  kNone,     kNone},
    {VK_RMENU,         0x38, kNone,  kNone,  kNone,     kNone},
    {VK_OEM_102,       0x56, '\\',   '|',    0x1C,      kNone},
};
// clang-format on

// The modifier states in the order VkKeyScanA prefers them: a byte that several keys type is
// answered with the key that needs the fewest modifiers, and among equals the one listed first.
// So Esc, not CTRL+[, answers 0x1B, and the plain Enter answers '\r' while '\n' needs CTRL.
constexpr int kShiftBit = 0x100;
// Both bits sit above the low byte, so they combine with a virtual-key code without changing it,
// as in the result of the Windows call.
constexpr int kCtrlBit = 0x200;

// Inverts the key table. The modifier state is the outer loop, so a plain key claims its byte
// before any key that needs a modifier is looked at: Backspace takes 0x08 in the first pass, and
// CTRL+H, which also types 0x08, finds it taken in the third.
constexpr std::array<SHORT, 256> MakeKeyScanTable() {
    std::array<SHORT, 256> table{};
    // -1 stands for a byte that no key types, as VkKeyScanA reports it; the bytes from 0x80 up all
    // keep it.
    table.fill(-1);
    for (const int state : {0, kShiftBit, kCtrlBit, kCtrlBit | kShiftBit}) {
        for (const Key& key : kKeys) {
            const int typed = state == 0           ? key.plain
                              : state == kShiftBit ? key.shifted
                              : state == kCtrlBit  ? key.ctrl
                                                   : key.ctrlShifted;
            // kNone is tested first because -1 cast to an index would fall far outside the table.
            // The second test keeps the first claim: CTRL+Enter and CTRL+J both type 0x0A, and
            // Enter wins because its row comes earlier.
            if (typed != kNone && table[static_cast<std::size_t>(typed)] == -1) {
                // 'A' is stored as 0x100 | 0x41 = 0x141, and byte 0x00 as 0x300 | 0x32 = 0x332. No
                // such value can equal the -1 that marks a free entry.
                table[static_cast<std::size_t>(typed)] = static_cast<SHORT>(state | key.vk);
            }
        }
    }
    return table;
}

// Codes without a row stay 0, the answer for no translation. Different keys may share a scan code,
// so this mapping cannot be inverted: the left arrow and numpad 4 both give 0x4B.
constexpr std::array<BYTE, 256> MakeScanTable() {
    std::array<BYTE, 256> table{};
    for (const Key& key : kKeys) {
        table[key.vk] = key.scan;
    }
    return table;
}

// Built at compile time, so an index out of range in the builder stops the build, and the table is
// ready before any static object is initialized at run time.
constexpr std::array<SHORT, 256> kKeyScanTable = MakeKeyScanTable();
constexpr std::array<BYTE, 256> kScanTable = MakeScanTable();

}  // namespace

SHORT UsLayout::VkKeyScanA(char ch) const {
    // The cast matters where char is signed: byte 0xE9 would be a negative index, while here it
    // reads entry 233 and gives -1.
    return kKeyScanTable[static_cast<unsigned char>(ch)];
}

UINT UsLayout::MapVirtualKeyA(UINT code, UINT mapType) const {
    // Only the direction from virtual key to scan code is answered. The size check keeps codes of
    // 256 and above from reading past the table.
    if (mapType != MAPVK_VK_TO_VSC || code >= kScanTable.size()) {
        return 0;
    }
    return kScanTable[code];
}

// Gives the typed byte, or kNone for an unknown key or a combination that types nothing. Key '2'
// with both modifiers returns 0, a real byte, so callers must compare with kNone instead of
// testing for zero.
int UsLayout::CharacterOf(BYTE vk, bool shift, bool ctrl) const {
    for (const Key& key : kKeys) {
        if (key.vk == vk) {
            // With both modifiers held the answer has its own column: key 'A' gives 'A' with
            // SHIFT, 1 with CTRL and kNone with both.
            if (ctrl) {
                return shift ? key.ctrlShifted : key.ctrl;
            }
            return shift ? key.shifted : key.plain;
        }
    }
    return kNone;
}

}  // namespace lk
