#pragma once
// The program's strings are bytes of the ANSI code page of a US English desktop, Windows-1252;
// the desktops' own texts (X11's names and keysyms, the toolkit's strings) are Unicode.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lk {

// The character a Windows-1252 byte stands for; nothing for the five bytes the code page leaves
// undefined.
std::optional<char32_t> Cp1252ToUnicode(unsigned char byte);
// The byte of a character, nothing when the code page lacks it.
std::optional<unsigned char> UnicodeToCp1252(char32_t character);
// Windows-1252 to UTF-8; the five undefined bytes become the C1 controls of the same value, as
// the desktop's own conversion does, so that every byte survives.
std::string Cp1252ToUtf8(std::string_view text);
// UTF-8 to Windows-1252: a character the code page lacks, or a malformed sequence, becomes '?'.
std::string Utf8ToCp1252(std::string_view utf8);
// The lower-case byte of a letter, the byte itself otherwise; the same in every process locale.
unsigned char LowerCp1252(unsigned char byte);
// Lowers `length` bytes in place, as CharLowerBuffA does; the count lowered, 0 for no text.
std::size_t LowerCp1252Text(char* text, std::size_t length);

}  // namespace lk
