#pragma once
// Keysyms and the characters they type. XKB names most characters by their Unicode value plus
// 0x01000000, Latin-1 by the character itself, and many by older numbers of their own (the
// Cyrillic and Greek letters, the German layout's EuroSign); libxkbcommon knows all of them.

#include <cstdint>
#include <optional>

namespace lk {

using KeySymValue = std::uint32_t;

// The printable character a keysym types; nothing for a keysym that types none (a function or
// modifier key), a control character (Return, BackSpace, Delete) or a keypad key, whose
// character depends on Num Lock.
std::optional<char32_t> KeysymToUnicode(KeySymValue keysym);
// The keysym that stands for a printable character, the older number where the character has
// one, as layouts name it; nothing for a character that is not printable.
std::optional<KeySymValue> UnicodeToKeysym(char32_t character);

}  // namespace lk
