#include "reader/card_uid.h"

#include <gtest/gtest.h>

#include <vector>

namespace lk {
namespace {

TEST(CardUid, OnlyAStatusOfSuccessBehindFourToTenBytesGivesTheUid) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> answer;
        const char* uid;
        const char* fault;
    };
    const Case cases[] = {
        {"4 bytes", {0x04, 0xA2, 0x3B, 0x1C, 0x90, 0x00}, "04A23B1C", ""},
        {"7 bytes", {0x04, 0x52, 0x6A, 0x8A, 0x3C, 0x21, 0x80, 0x90, 0x00}, "04526A8A3C2180", ""},
        {"10 bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xAB, 0x90, 0x00}, "010203040506070809AB", ""},
        {"3 bytes", {1, 2, 3, 0x90, 0x00}, "", "the card's UID has 3 bytes, not 4 to 10"},
        {"11 bytes",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x90, 0x00},
         "",
         "the card's UID has 11 bytes, not 4 to 10"},
        {"status only", {0x90, 0x00}, "", "the card's UID has 0 bytes, not 4 to 10"},
        {"one byte", {0x90}, "", "too short to hold a status (1 bytes)"},
        {"nothing", {}, "", "too short to hold a status (0 bytes)"},
        {"end of data",
         {1, 2, 3, 4, 0x62, 0x82},
         "",
         "fewer UID bytes than it was asked for (62 82)"},
        {"wrong length", {0x6C, 0x07}, "", "another length, 7 bytes (6C 07)"},
        {"no information", {0x63, 0x00}, "", "could not get the card's UID (63 00)"},
        {"not supported", {0x6A, 0x81}, "", "does not support asking for the UID (6A 81)"},
        {"other status", {1, 2, 3, 4, 0x6D, 0x00}, "", "refused to give the UID (6D 00)"},
        // 90 00 inside a longer answer is data, not the status.
        {"status inside", {0x90, 0x00, 1, 2, 0x63, 0x00}, "", "(63 00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UidAnswer judged = JudgeUidAnswer(c.answer);
        EXPECT_EQ(judged.uid, c.uid);
        if (*c.fault == '\0') {
            EXPECT_EQ(judged.fault, "");
        } else {
            EXPECT_NE(judged.fault.find(c.fault), std::string::npos) << judged.fault;
        }
    }
}

}  // namespace
}  // namespace lk
