#include "platform/xkb/layout_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

// Keycodes of the evdev keymaps every layout below compiles to.
constexpr unsigned kDigit1 = 10;
constexpr unsigned kDigit0 = 19;
constexpr unsigned kUsQ = 24;
constexpr unsigned kUsE = 26;
constexpr unsigned kUsD = 40;
constexpr unsigned kGrave = 49;

struct LookupCase {
    std::string layout;
    std::string variant;
    std::string options;
    unsigned group;
    char32_t character;
    // Nothing: no key of the group types it, and a backend must take another route.
    std::optional<CharacterStroke> expected;
};

std::string Describe(const LookupCase& c) {
    return c.layout + "(" + c.variant + ") [" + c.options + "] group " + std::to_string(c.group) +
           " U+" + std::to_string(static_cast<unsigned>(c.character));
}

CharacterStroke Plain(unsigned keycode) {
    return {keycode, false, false, false};
}
CharacterStroke Shifted(unsigned keycode) {
    return {keycode, true, false, false};
}
CharacterStroke Level3(unsigned keycode) {
    return {keycode, false, true, false};
}

TEST(LayoutKeysTest, FindsTheKeyThatTypesEachCharacterOrNone) {
    const LookupCase cases[] = {
        {"us", "", "", 0, U'e', Plain(kUsE)},
        {"us", "", "", 0, U'E', Shifted(kUsE)},
        {"us", "", "", 0, U'0', Plain(kDigit0)},
        // Dvorak's E is on the US D key; the US E key types '.' and '>'.
        {"us", "dvorak", "", 0, U'E', Shifted(kUsD)},
        {"us", "dvorak", "", 0, U'>', Shifted(kUsE)},
        // Hungarian: 0 on the key left of 1, the US 0 key types ö.
        {"hu", "", "", 0, U'0', Plain(kGrave)},
        {"hu", "", "", 0, U'ö', Plain(kDigit0)},
        // French: digits need Shift.
        {"fr", "", "", 0, U'1', Shifted(kDigit1)},
        // German: @ is AltGr+Q.
        {"de", "", "", 0, U'@', Level3(kUsQ)},
        // Russian has no Latin letters, but its digits.
        {"ru", "", "", 0, U'A', std::nullopt},
        {"ru", "", "", 0, U'1', Plain(kDigit1)},
        {"ru", "", "", 0, U'у', Plain(kUsE)},
        // Two groups: the second is the active one.
        {"us,ru", "", "", 1, U'E', std::nullopt},
        {"us,ru", "", "", 1, U'у', Plain(kUsE)},
        {"us,ru", "", "", 0, U'E', Shifted(kUsE)},
        // Caps Lock as Shift Lock changes nothing here: no lock is on while a character is typed.
        {"us", "", "caps:shiftlock", 0, U'e', Plain(kUsE)},
        // Characters no layout types.
        {"us", "", "", 0, U'\U0001F600', std::nullopt},
    };
    for (const LookupCase& c : cases) {
        const XkbKeymapPtr keymap = CompileKeymap({c.layout, c.variant, c.options, "", ""});
        ASSERT_NE(keymap, nullptr) << Describe(c);
        const LayoutKeys keys(keymap.get(), c.group);
        EXPECT_EQ(keys.Find(c.character), c.expected) << Describe(c);
    }
}

// Thai, Bengali and Amharic type digits of their own script; the Latin ones must go another
// way.
TEST(LayoutKeysTest, NativeNumeralLayoutsLackSomeLatinDigitsOrLetters) {
    for (const char* layout : {"th", "af", "np", "et"}) {
        const XkbKeymapPtr keymap = CompileKeymap({layout, "", "", "", ""});
        ASSERT_NE(keymap, nullptr) << layout;
        const LayoutKeys keys(keymap.get(), 0);
        bool missing = false;
        for (const char32_t character : U"0123456789ABCDEF") {
            missing = missing || (character != 0 && !keys.Find(character));
        }
        EXPECT_TRUE(missing) << layout;
    }
}

TEST(LayoutKeysTest, FindsLevelFiveAndTheModifierKeys) {
    // Neo's sixth level (mathematical letters) needs both the third- and the fifth-level key.
    const XkbKeymapPtr neo = CompileKeymap({"de", "neo", "", "", ""});
    ASSERT_NE(neo, nullptr);
    const LayoutKeys keys(neo.get(), 0);
    ASSERT_TRUE(keys.ShiftKeycode());
    ASSERT_TRUE(keys.Level3Keycode());
    ASSERT_TRUE(keys.Level5Keycode());
    const auto naturals = keys.Find(U'ℕ');
    ASSERT_TRUE(naturals);
    EXPECT_EQ(*naturals, (CharacterStroke{44, false, true, true}));
    EXPECT_EQ(keys.Find(U'α'), (CharacterStroke{40, true, true, false}));
}

TEST(LayoutKeysTest, SpareKeycodesAndTheLevelModifiers) {
    const XkbKeymapPtr us = CompileKeymap({"us", "", "", "", ""});
    ASSERT_NE(us, nullptr);
    const LayoutKeys keys(us.get(), 0);
    ASSERT_FALSE(keys.SpareKeycodes().empty());
    for (const unsigned keycode : keys.SpareKeycodes()) {
        EXPECT_GE(keycode, 8U);
        EXPECT_LE(keycode, 255U);
        EXPECT_NE(keycode, kUsE);
    }
    // Shift (bit 0) and Lock (bit 1) are always among them; the third level's Mod5 on evdev.
    EXPECT_EQ(keys.LevelModifierMask() & 0x3U, 0x3U);
    EXPECT_NE(keys.LevelModifierMask() & 0x80U, 0U);
}

TEST(LayoutKeysTest, AKeymapFromItsTextAndBadNames) {
    EXPECT_EQ(CompileKeymap({"no-such-layout", "", "", "", ""}), nullptr);
    EXPECT_EQ(KeymapFromText("not a keymap"), nullptr);
}

}  // namespace
}  // namespace lk
