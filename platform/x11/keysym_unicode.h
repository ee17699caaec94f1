#pragma once
// Keysyms and the characters they type. X11 names most characters by their Unicode value plus
// 0x01000000, Latin-1 by the character itself, and a few older ones by numbers of their own.

#include <cstdint>
#include <optional>

namespace lk {

using KeySymValue = std::uint32_t;

// The character a keysym types, nothing for a keysym that types none (a function key).
std::optional<char32_t> KeysymToUnicode(KeySymValue keysym);

}  // namespace lk
