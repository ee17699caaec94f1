/*
 * Copies a text into a fixed-size buffer, cutting it to fit.
 */
#include "platform/text_buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace lk {

int CopyTextToBuffer(std::string_view text, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return 0;
    }
    // Without a NUL, find gives npos, the largest size_t, and min picks the full size.
    const std::size_t length = std::min(text.find('\0'), text.size());
    const std::size_t count = std::min({length, capacity - 1, static_cast<std::size_t>(INT_MAX)});
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

}  // namespace lk
