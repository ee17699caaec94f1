/*
 * Checks what TagTextFault says about text from a tag: an empty string for text that passes,
 * otherwise a sentence naming the fault. The first test lists texts that pass, the second
 * characters and bytes that are refused, the last the length limit. Positions and lengths both
 * count characters, although the input is UTF-8 bytes.
 */
#include "app/output/tag_text_check.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

TEST(TagTextCheck, TextThatShowsAsWrittenPasses) {
    // "tab\\t" holds a backslash and the letter t, not a tab, and EF BF BD is a well-formed
    // U+FFFD, which must not be mistaken for a failed decode.
    for (const char* text : {"", "Grüße — 東京 #42", "<ENTER>{id}", "tab\\t", "\xF0\x9F\x98\x80",
                             "\xEF\xBF\xBD", "\xC2\xA0no-break space"}) {
        EXPECT_EQ(TagTextFault(text, 256, "text"), "") << text;
    }
}

TEST(TagTextCheck, ControlSeparatorAndFormatCharactersAreNamedWithTheirPosition) {
    struct Case {
        const char* text;
        const char* named;
    };
    const Case cases[] = {
        {"ab\ncd", "U+000A at character 3"},
        {"\r", "U+000D at character 1"},
        {"a\tb", "U+0009 at character 2"},
        {"\x1B[2J", "U+001B at character 1"},
        {"del\x7F", "U+007F at character 4"},
        {"\xC2\x80", "U+0080 at character 1"},
        {"x\xC2\x85", "U+0085 at character 2"},
        {"\xC2\x9F", "U+009F at character 1"},
        {"ü\xE2\x80\xA8", "U+2028 at character 2"},
        {"\xE2\x80\xA9", "U+2029 at character 1"},
        {"\xE2\x80\x8B", "U+200B at character 1"},
        {"\xE2\x80\x8F", "U+200F at character 1"},
        {"東京\xE2\x80\xAA", "U+202A at character 3"},
        {"abc\xE2\x80\xAEgpj.exe", "U+202E at character 4"},
        {"\xE2\x81\xA6", "U+2066 at character 1"},
        {"\xE2\x81\xA9", "U+2069 at character 1"},
        {"\xEF\xBB\xBFtext", "U+FEFF at character 1"},
        {"\xD8\x9C", "U+061C at character 1"},
        {"a\xFF", "a byte that is not UTF-8 at character 2"},
    };
    for (const Case& c : cases) {
        const std::string fault = TagTextFault(c.text, 256, "text");
        EXPECT_NE(fault.find(c.named), std::string::npos) << c.named << ": " << fault;
        // Limited to position 0, rfind matches only a fault that starts with these words.
        EXPECT_EQ(fault.rfind("the tag's text holds ", 0), 0U) << fault;
    }
    // U+2010 and U+2030 border the refused blocks and are typed.
    EXPECT_EQ(TagTextFault("\xE2\x80\x90\xE2\x80\xB0\xE2\x81\xA5", 256, "URI"), "");
}

TEST(TagTextCheck, TextLongerThanTheLimitIsRefusedCountingCharactersNotBytes) {
    // The four characters take 12 bytes and still meet the limit of 4; the x below makes five.
    EXPECT_EQ(TagTextFault("東京東京", 4, "text"), "");
    EXPECT_EQ(TagTextFault("東京東京x", 4, "URI"),
              "the tag's URI has 5 characters, more than max_length (4)");
}

}  // namespace
}  // namespace lk
