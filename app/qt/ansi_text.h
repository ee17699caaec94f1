#pragma once
// The program's strings are bytes of the ANSI code page of a US English desktop, Windows-1252;
// the toolkit's are Unicode.

#include <QString>
#include <string>

namespace lk {

// A window text ends at its first NUL byte, as a C string does.
QString AnsiToQString(const std::string& text);
// Characters the code page lacks become '?'.
std::string QStringToAnsi(const QString& text);

}  // namespace lk
