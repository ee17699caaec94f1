#include "app/qt/ansi_text.h"

#include <cstddef>

#include "platform/cp1252_text.h"

namespace lk {

namespace {

// The five bytes Windows-1252 leaves undefined map to the C1 control of the same value, as the
// desktop's own conversion does, so every byte survives the trip through the toolkit.
char16_t CharacterOf(unsigned char byte) {
    return static_cast<char16_t>(Cp1252ToUnicode(byte).value_or(byte));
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
        if (const auto known = UnicodeToCp1252(unit)) {
            byte = static_cast<char>(*known);
        } else if (unit < 0x100 && CharacterOf(static_cast<unsigned char>(unit)) == unit) {
            byte = static_cast<char>(unit);
        }
        result.push_back(byte);
    }
    return result;
}

}  // namespace lk
