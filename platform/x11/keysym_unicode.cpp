#include "platform/x11/keysym_unicode.h"

namespace lk {
namespace {

struct LegacyKeysym {
    KeySymValue keysym;
    char32_t character;
};

// The keysyms older than Unicode that stand for characters of Windows-1252: layouts still name
// these keys by them (the German layout's AltGr+E is EuroSign, not U+20AC).
constexpr LegacyKeysym kLegacy[] = {
    {0x01A9, 0x0160}, {0x01B9, 0x0161}, {0x01AE, 0x017D}, {0x01BE, 0x017E}, {0x13BC, 0x0152},
    {0x13BD, 0x0153}, {0x13BE, 0x0178}, {0x08F6, 0x0192}, {0x0AA9, 0x2014}, {0x0AAA, 0x2013},
    {0x0AAE, 0x2026}, {0x0AC9, 0x2122}, {0x0AD0, 0x2018}, {0x0AD1, 0x2019}, {0x0AD2, 0x201C},
    {0x0AD3, 0x201D}, {0x0AD5, 0x2030}, {0x0AE6, 0x2022}, {0x0AF1, 0x2020}, {0x0AF2, 0x2021},
    {0x0AFD, 0x201A}, {0x0AFE, 0x201E}, {0x20AC, 0x20AC},
};

}  // namespace

std::optional<char32_t> KeysymToUnicode(KeySymValue keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        return keysym;
    }
    if ((keysym & 0xFF000000) == 0x01000000) {
        return keysym & 0x00FFFFFF;
    }
    for (const auto& legacy : kLegacy) {
        if (legacy.keysym == keysym) {
            return legacy.character;
        }
    }
    return std::nullopt;
}

}  // namespace lk
