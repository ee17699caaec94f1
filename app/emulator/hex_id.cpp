/*
 * Reads hex text two digits at a time into bytes and returns nothing when any pair fails, never a
 * partial ID.
 */
#include "app/emulator/hex_id.h"

#include <charconv>
#include <system_error>

namespace lk {

std::optional<std::vector<std::uint8_t>> ParseHexId(const std::string& hex) {
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 64) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> id;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        std::uint8_t value = 0;
        const char* pair = hex.data() + i;
        const auto [end, error] = std::from_chars(pair, pair + 2, value, 16);
        // from_chars reads "4G" as 4 without an error; only the end pointer shows the stray
        // character.
        if (error != std::errc{} || end != pair + 2) {
            return std::nullopt;
        }
        id.push_back(value);
    }
    return id;
}

}  // namespace lk
