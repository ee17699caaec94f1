// Windows-1252 to UTF-8 and back: what the bar window shows of the program's own bytes.

#include "platform/cp1252_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lk {
namespace {

TEST(Cp1252ToUtf8, EachByteBecomesTheCharacterItStandsFor) {
    struct Case {
        const char* name;
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII and control bytes as they are", "E004\r\n\t", "E004\r\n\t"},
        {"Latin-1 letters",
         "Gr\xFC\xDF"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"the euro sign and the em dash of 0x80-0x9F", "\x80 \x97", "\xE2\x82\xAC \xE2\x80\x94"},
        {"an undefined byte as its C1 control", "a\x81z", "a\xC2\x81z"},
        {"no text", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    }
}

TEST(Cp1252ToUtf8, EveryDefinedByteComesBackThroughUtf8ToCp1252) {
    std::string all;
    for (int byte = 1; byte < 0x100; ++byte) {
        if (Cp1252ToUnicode(static_cast<unsigned char>(byte))) {
            all.push_back(static_cast<char>(byte));
        }
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

}  // namespace
}  // namespace lk
