/*
 * Turns a virtual-key code into readable text, from the key table or else as two hex digits.
 */
#include "platform/keys/key_table.h"

#include <array>
#include <cstdio>

namespace lk {

std::string KeyName(BYTE vk) {
    if (const KeyInfo* key = FindKey(vk)) {
        return key->name;
    }
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%02X", static_cast<unsigned>(vk));
    return hex.data();
}

}  // namespace lk
