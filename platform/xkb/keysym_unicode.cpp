#include "platform/xkb/keysym_unicode.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/keys/typed_characters.h"

namespace lk {

std::optional<char32_t> KeysymToUnicode(KeySymValue keysym) {
    if (keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_9) {
        return std::nullopt;
    }
    const char32_t character = xkb_keysym_to_utf32(keysym);
    if (!IsPrintableCharacter(character)) {
        return std::nullopt;
    }
    return character;
}

std::optional<KeySymValue> UnicodeToKeysym(char32_t character) {
    if (!IsPrintableCharacter(character)) {
        return std::nullopt;
    }
    const KeySymValue keysym = xkb_utf32_to_keysym(character);
    if (keysym == XKB_KEY_NoSymbol) {
        return std::nullopt;
    }
    return keysym;
}

}  // namespace lk
