#include "platform/keys/key_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lk {
namespace {

TEST(KeyTableTest, NamesTheKeysAsTheScriptsAndListingsDo) {
    const struct {
        BYTE vk;
        const char* name;
    } cases[] = {
        {'A', "A"},
        {'7', "7"},
        {VK_RETURN, "ENTER"},
        {VK_CONTROL, "CTRL"},
        {VK_MENU, "ALT"},
        {VK_SPACE, "SPACE"},
        {VK_NUMPAD0 + 3, "NUMPAD3"},
        {VK_F1 + 4, "F5"},
        {VK_F12, "F12"},
        {VK_OEM_MINUS, "OEM_MINUS"},
        {VK_SNAPSHOT, "PRINTSCRN"},
        {VK_SCROLL, "SCROLLLOCK"},
        {0xE8, "0xE8"},
        {0x00, "0x00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyName(c.vk), c.name);
    }
}

TEST(KeyTableTest, FindsEveryKeyByCodeAndByName) {
    for (const KeyInfo& key : KeyTable()) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(FindKey(key.vk), &key);
        EXPECT_EQ(FindKeyByName(key.name), &key);
        EXPECT_NE(key.scan, 0);
    }
    EXPECT_EQ(FindKey(0xE8), nullptr);
    EXPECT_EQ(FindKeyByName("enter"), nullptr);
    EXPECT_EQ(FindKeyByName(""), nullptr);
}

// A backend that numbers keys by scan code must be able to tell every key apart: a scan code may
// be shared only between a key with a prefix and one without, or between the generic and the
// left-hand modifier.
TEST(KeyTableTest, ScanCodeAndPrefixTellTheKeysApart) {
    const std::set<BYTE> leftHandTwins = {VK_LSHIFT, VK_LCONTROL, VK_LMENU};
    std::set<std::pair<BYTE, bool>> seen;
    for (const KeyInfo& key : KeyTable()) {
        if (leftHandTwins.contains(key.vk)) {
            continue;
        }
        EXPECT_TRUE(seen.insert({key.scan, key.extended}).second) << key.name;
    }
    EXPECT_TRUE(FindKey(VK_HOME)->extended);
    EXPECT_FALSE(FindKey(VK_NUMPAD0 + 7)->extended);
    EXPECT_EQ(FindKey(VK_HOME)->scan, FindKey(VK_NUMPAD0 + 7)->scan);
    EXPECT_TRUE(FindKey(VK_PAUSE)->extended);
    EXPECT_FALSE(FindKey(VK_NUMLOCK)->extended);
}

}  // namespace
}  // namespace lk
