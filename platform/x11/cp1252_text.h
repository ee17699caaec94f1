#pragma once
// The program's strings are Windows-1252 bytes; the X server's texts and keysyms are Unicode.

#include <optional>
#include <string>
#include <string_view>

namespace lk {

// The character a Windows-1252 byte stands for; nothing for the five bytes the code page leaves
// undefined.
std::optional<char32_t> Cp1252ToUnicode(unsigned char byte);
// The byte of a character, nothing when the code page lacks it.
std::optional<unsigned char> UnicodeToCp1252(char32_t character);
// UTF-8 to Windows-1252: a character the code page lacks, or a malformed sequence, becomes '?'.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace lk
