#pragma once
// A tag's ID as the emulator's command line and commands write it: hex digits, two a byte, most
// significant byte first.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lk {

// The bytes of `hex`, or nothing for text that is not 1 to 32 bytes of hex.
std::optional<std::vector<std::uint8_t>> ParseHexId(const std::string& hex);

}  // namespace lk
