/*
 * Decodes a tag's text one code point at a time and gives the reason for refusing it, or an empty
 * string. TagTextFault drives Next through the text and asks Refused about each character. It
 * tests the length last, so a bad character is reported ahead of excess length.
 */
#include "app/output/tag_text_check.h"

#include <cstdio>

namespace lk {

namespace {

bool Refused(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) ||
           cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0x061C || cp == 0xFEFF;
}

std::string CodePoint(char32_t cp) {
    char text[12];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

// The next code point of UTF-8 `text` at `at`, moving `at` past it; a byte that starts no
// valid sequence gives U+FFFD, which is refused below with the rest.
char32_t Next(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t extra = lead < 0x80    ? 0
                        : lead >= 0xF0 ? 3
                        : lead >= 0xE0 ? 2
                        : lead >= 0xC0 ? 1
                                       : 4;
    // An `extra` of 4 marks a stray continuation byte. That case, like a sequence cut off by the
    // end, skips one byte, so decoding resumes at the next.
    if (extra == 4 || text.size() - at - 1 < extra) {
        ++at;
        return 0xFFFD;
    }
    // The mask keeps the lead's payload bits: for C3 A9 it is 0x1F, giving 3, and 3 << 6 | 0x29 is
    // 0xE9.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        cp = cp << 6 | (byte(at + i) & 0x3F);
    }
    at += extra + 1;
    return cp;
}

}  // namespace

std::string TagTextFault(std::string_view text, std::size_t maxLength, std::string_view what) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t cp = Next(text, at);
        ++characters;
        // A real U+FFFD in the text decodes to the same value as a decoding fault, so its bytes
        // are compared; the real one passes.
        const bool broken = cp == 0xFFFD && text.substr(start, 3) != "\xEF\xBF\xBD";
        if (broken || Refused(cp)) {
            return "the tag's " + std::string(what) + " holds " +
                   (broken ? std::string("a byte that is not UTF-8") : CodePoint(cp)) +
                   " at character " + std::to_string(characters) +
                   "; control and format characters are never typed";
        }
    }
    if (characters > maxLength) {
        return "the tag's " + std::string(what) + " has " + std::to_string(characters) +
               " characters, more than max_length (" + std::to_string(maxLength) + ")";
    }
    return "";
}

}  // namespace lk
