#include "app/qt/ansi_text.h"

#include <array>
#include <cstddef>

namespace lk {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five bytes it leaves undefined map to the C1 control of the
// same value, as the desktop's own conversion does. Every other byte is its Latin-1 character.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t CharacterOf(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControlRange[byte - 0x80] : char16_t{byte};
}

}  // namespace

QString AnsiToQString(const std::string& text) {
    QString result;
    for (const char ch : text) {
        if (ch == '\0') {
            break;
        }
        result.append(QChar(CharacterOf(static_cast<unsigned char>(ch))));
    }
    return result;
}

std::string QStringToAnsi(const QString& text) {
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        char byte = '?';
        if (unit < 0x100 && CharacterOf(static_cast<unsigned char>(unit)) == unit) {
            byte = static_cast<char>(unit);
        } else {
            for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
                if (kHighControlRange[i] == unit) {
                    byte = static_cast<char>(0x80 + i);
                    break;
                }
            }
        }
        result.push_back(byte);
    }
    return result;
}

}  // namespace lk
