#pragma once
// Starting larkspur.exe at login: a value "Larkspur" in the user's Run key
// (HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run) naming this program. Only the
// user's own key: no administrator rights, no other user affected.

#include <string>

namespace lk {

// Writes (`on`) or removes the Run value for the program at its present path. Returns the text
// that tells the user what was done, or why not; `ok` says which.
std::string SetAutostart(bool on, bool& ok);

}  // namespace lk
