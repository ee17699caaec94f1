#include "platform/text_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

struct CopyCase {
    std::string_view text;
    std::size_t capacity;
    int copied;
    std::string_view buffer;  // what the buffer holds up to its NUL
};

// A title longer than the caller's buffer is cut to leave room for the NUL; a title is read up to
// its first NUL, as Windows keeps it.
TEST(CopyTextToBuffer, CopiesWhatFitsAndEndsWithNul) {
    using namespace std::string_view_literals;
    const CopyCase cases[] = {
        {"Notepad", 16, 7, "Notepad"},
        {"Notepad", 8, 7, "Notepad"},
        {"Notepad", 7, 6, "Notepa"},
        {"Notepad", 1, 0, ""},
        {"", 16, 0, ""},
        {"Note\0pad"sv, 16, 4, "Note"},
    };
    for (const CopyCase& c : cases) {
        std::array<char, 17> buffer{};
        buffer.fill('#');
        EXPECT_EQ(lk::CopyTextToBuffer(c.text, buffer.data(), c.capacity), c.copied)
            << c.text << " into " << c.capacity;
        EXPECT_EQ(std::string_view(buffer.data()), c.buffer);
        EXPECT_EQ(buffer[c.capacity], '#') << "wrote past the buffer";
    }
}

TEST(CopyTextToBuffer, NoBufferOrNoRoomTouchesNothing) {
    char cell = '#';
    EXPECT_EQ(lk::CopyTextToBuffer("Notepad", &cell, 0), 0);
    EXPECT_EQ(cell, '#');
    EXPECT_EQ(lk::CopyTextToBuffer("Notepad", nullptr, 16), 0);
}

}  // namespace
