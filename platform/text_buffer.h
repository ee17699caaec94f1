#pragma once
// How a window service hands a text to a caller's buffer, the way Windows does for window titles,
// class names and WM_GETTEXT.

#include <cstddef>
#include <string_view>

namespace lk {

// Copies `text` up to its first NUL, at most capacity - 1 bytes, and ends the copy with a NUL.
// Returns the bytes copied without the NUL; 0, touching nothing, when there is no buffer or no
// room at all.
int CopyTextToBuffer(std::string_view text, char* buffer, std::size_t capacity);

}  // namespace lk
