/*
 * Keeps one table of key and modifier combinations with the byte each types, handed out whole as a
 * span for lookups by byte and searched here for lookups by key.
 */
#include "platform/keys/typed_characters.h"

namespace lk {
namespace {

// The letter must be a capital, since it doubles as the virtual-key code: Ctrl('M') gives 'M' -
// 'A' + 1 = 13, the same byte as Enter.
constexpr ControlKey Ctrl(char letter) {
    return {static_cast<BYTE>(letter), false, true, static_cast<unsigned char>(letter - 'A' + 1)};
}

// clang-format off
constexpr ControlKey kControlKeys[] = {
    {VK_ESCAPE, false, false, 0x1B}, {VK_ESCAPE, true, false, 0x1B}, {VK_ESCAPE, false, true, 0x1B},
    {'2', true, true, 0x00},
    {'6', true, true, 0x1E},
    {VK_OEM_MINUS, true, true, 0x1F},
    {VK_BACK, false, false, '\b'}, {VK_BACK, true, false, '\b'}, {VK_BACK, false, true, 0x7F},
    {VK_TAB, false, false, '\t'}, {VK_TAB, true, false, '\t'},
    Ctrl('Q'), Ctrl('W'), Ctrl('E'), Ctrl('R'), Ctrl('T'), Ctrl('Y'), Ctrl('U'), Ctrl('I'),
    Ctrl('O'), Ctrl('P'),
    {VK_OEM_4, false, true, 0x1B},
    {VK_OEM_6, false, true, 0x1D},
    {VK_RETURN, false, false, '\r'}, {VK_RETURN, true, false, '\r'}, {VK_RETURN, false, true, '\n'},
    Ctrl('A'), Ctrl('S'), Ctrl('D'), Ctrl('F'), Ctrl('G'), Ctrl('H'), Ctrl('J'), Ctrl('K'),
    Ctrl('L'),
    {VK_OEM_5, false, true, 0x1C},
    Ctrl('Z'), Ctrl('X'), Ctrl('C'), Ctrl('V'), Ctrl('B'), Ctrl('N'), Ctrl('M'),
    {VK_SPACE, false, true, ' '},
    {VK_OEM_102, false, true, 0x1C},
};
// clang-format on

}  // namespace

std::span<const ControlKey> ControlKeys() {
    return kControlKeys;
}

// Both modifiers must match a row exactly, so CTRL+SHIFT+A types nothing.
std::optional<unsigned char> ControlCharacterOf(BYTE vk, bool shift, bool ctrl) {
    for (const ControlKey& key : kControlKeys) {
        if (key.vk == vk && key.shift == shift && key.ctrl == ctrl) {
            return key.byte;
        }
    }
    // Kept apart from a zero byte, which CTRL+SHIFT+2 really types.
    return std::nullopt;
}

}  // namespace lk
