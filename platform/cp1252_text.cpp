/*
 * Converts text between Windows-1252 bytes and UTF-8, and lowers letters directly in their
 * Windows-1252 form, from fixed values and without consulting a locale. Both conversions pass
 * through one Unicode code point per character: kHighRange is read by index on the way out and
 * searched by value on the way back, so one table serves both. A failure travels as an empty
 * optional, which the text-level functions replace with a substitute instead of stopping. Nothing
 * is kept between calls.
 */
#include "platform/cp1252_text.h"

#include <array>
#include <cstddef>

namespace lk {
namespace {

// Bytes 0x80 to 0x9F; 0 marks the five the code page leaves undefined. Every other byte is its
// Latin-1 character.
constexpr std::array<char32_t, 32> kHighRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Decodes one UTF-8 sequence at `at`, moving `at` past it; nothing for a malformed one, after
// which `at` has moved past its first byte.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    int trailing = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        trailing = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        trailing = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        trailing = 3;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < trailing; ++i) {
        // The byte that breaks a sequence is left unread, so decoding resumes on it: E2 41 comes
        // out as "?A".
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each trailing byte adds six bits: for E2 82 AC, value goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return value;
}

}  // namespace

std::optional<char32_t> Cp1252ToUnicode(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) {
        return byte;
    }
    const char32_t character = kHighRange[byte - 0x80];
    return character != 0 ? std::optional<char32_t>(character) : std::nullopt;
}

std::optional<unsigned char> UnicodeToCp1252(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character < 0x100)) {
        return static_cast<unsigned char>(character);
    }
    // The index of a hit gives the byte: 0x20AC is entry 0, so 0x80. Code points 0x80 to 0x9F are
    // not in the table and get no byte.
    for (std::size_t i = 0; i < kHighRange.size(); ++i) {
        if (kHighRange[i] != 0 && kHighRange[i] == character) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

unsigned char LowerCp1252(unsigned char byte) {
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
        return static_cast<unsigned char>(byte + 0x20);
    }
    // These four capitals do not follow the 0x20 step: three pairs are 0x10 apart, and 0x9F has
    // its small letter at the end of the Latin-1 range.
    switch (byte) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            return byte;
    }
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string result;
    result.reserve(utf8.size());
    std::size_t at = 0;
    // Each decode moves at by one byte or more, so the loop ends and result never outgrows utf8.
    while (at < utf8.size()) {
        const auto character = DecodeUtf8(utf8, at);
        const auto byte = character ? UnicodeToCp1252(*character) : std::nullopt;
        result.push_back(byte ? static_cast<char>(*byte) : '?');
    }
    return result;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        // An undefined byte keeps its own value: 0x81 goes out as C2 81.
        const char32_t character = Cp1252ToUnicode(code).value_or(code);
        if (character < 0x80) {
            result.push_back(static_cast<char>(character));
        } else if (character < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (character >> 6)));
            result.push_back(static_cast<char>(0x80 | (character & 0x3F)));
        } else {
            // Every character of the code page lies in the Basic Multilingual Plane.
            result.push_back(static_cast<char>(0xE0 | (character >> 12)));
            result.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (character & 0x3F)));
        }
    }
    return result;
}

std::size_t LowerCp1252Text(char* text, std::size_t length) {
    if (text == nullptr) {
        return 0;
    }
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(LowerCp1252(static_cast<unsigned char>(text[i])));
    }
    return length;
}

}  // namespace lk
