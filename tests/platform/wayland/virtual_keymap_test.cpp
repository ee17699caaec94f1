/*
 * Checks which key and Shift state a keymap picks for a character by compiling its text with
 * xkbcommon and asking what that key then types. The tests get a key from Find, or from Assign for
 * characters outside the US layout, and try it on a CompiledKeymap. That object is a snapshot: it
 * takes the text once, when built, so every assignment has to come before it.
 */
#include "platform/wayland/virtual_keymap.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>

#include "platform/xkb/xkb_handles.h"

namespace lk {
namespace {

// The keymap as a compositor and its clients see it: the compiled text, compiled again.
class CompiledKeymap {
public:
    explicit CompiledKeymap(const VirtualKeymap& keymap)
        : context_(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES)) {
        const std::string text = keymap.CompiledText();
        // Gives null when the text does not compile, which is what Valid reports.
        keymap_.reset(xkb_keymap_new_from_string(
            context_.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    bool Valid() const { return keymap_ != nullptr; }

    // What tapping `key` types with its modifier keys held down, as a compositor works it out
    // from the keys alone.
    char32_t Types(const CharacterKey& key) const {
        // A new state for each call, so no modifier is left over from an earlier key.
        const XkbStatePtr state(xkb_state_new(keymap_.get()));
        if (key.shift) {
            // Shift is pressed as a key of its own rather than set as a mask, so the keymap's
            // Shift key has to work too. The 8 turns an evdev code into an XKB keycode.
            xkb_state_update_key(state.get(), *VirtualKeymap::CodeOf(VK_SHIFT) + 8, XKB_KEY_DOWN);
        }
        return xkb_state_key_get_utf32(state.get(), key.code + 8);
    }

    // Reads the key with no modifier held, so the Q key gives a small q.
    xkb_keysym_t KeysymOf(EvdevCode code) const {
        const XkbStatePtr state(xkb_state_new(keymap_.get()));
        return xkb_state_key_get_one_sym(state.get(), code + 8);
    }

private:
    XkbContextPtr context_;
    XkbKeymapPtr keymap_;
};

TEST(VirtualKeymapTest, EveryPrintableAsciiCharacterTypesItselfFromItsUsKey) {
    VirtualKeymap keymap;
    const CompiledKeymap compiled(keymap);
    ASSERT_TRUE(compiled.Valid());
    // Covers 0x20 to 0x7E, 95 characters; 0x7F is Delete, a control character.
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        const auto key = keymap.Find(c);
        ASSERT_TRUE(key.has_value()) << static_cast<unsigned>(c);
        // A code below the first spare shows that no spare key was spent on it.
        EXPECT_LT(key->code, VirtualKeymap::kFirstSpare);
        EXPECT_EQ(compiled.Types(*key), c) << static_cast<unsigned>(c);
    }
}

TEST(VirtualKeymapTest, ControlCharactersAreKeysNotCharacters) {
    VirtualKeymap keymap;
    // Includes 0x85, a control character above ASCII. Assign has to refuse these as well as Find,
    // or they would use up spare keys.
    for (const char32_t c : {U'\r', U'\n', U'\t', char32_t{0x03}, char32_t{0x7F}, char32_t{0x85}}) {
        EXPECT_FALSE(keymap.Find(c).has_value()) << static_cast<unsigned>(c);
        EXPECT_FALSE(keymap.Assign(c).has_value()) << static_cast<unsigned>(c);
    }
}

TEST(VirtualKeymapTest, NamedKeysCarryTheirKeysyms) {
    struct Case {
        BYTE vk;
        xkb_keysym_t keysym;
    };
    // F5 is VK_F1 + 4, since the function keys are numbered in a row. Keypad 7 must give KP_7 with
    // no modifier held, that is, without Num Lock.
    const Case cases[] = {
        {VK_ESCAPE, XKB_KEY_Escape},     {VK_RETURN, XKB_KEY_Return},
        {VK_BACK, XKB_KEY_BackSpace},    {VK_F1 + 4, XKB_KEY_F5},
        {VK_F12, XKB_KEY_F12},           {VK_UP, XKB_KEY_Up},
        {VK_DELETE, XKB_KEY_Delete},     {VK_HOME, XKB_KEY_Home},
        {VK_CONTROL, XKB_KEY_Control_L}, {VK_RMENU, XKB_KEY_Alt_R},
        {VK_CAPITAL, XKB_KEY_Caps_Lock}, {VK_NUMPAD0 + 7, XKB_KEY_KP_7},
        {VK_DIVIDE, XKB_KEY_KP_Divide},  {VK_LWIN, XKB_KEY_Super_L},
        {VK_LSHIFT, XKB_KEY_Shift_L},    {'Q', XKB_KEY_q},
        {VK_OEM_2, XKB_KEY_slash},
    };
    VirtualKeymap keymap;
    const CompiledKeymap compiled(keymap);
    for (const Case& c : cases) {
        const auto code = VirtualKeymap::CodeOf(c.vk);
        ASSERT_TRUE(code.has_value()) << static_cast<int>(c.vk);
        EXPECT_EQ(compiled.KeysymOf(*code), c.keysym) << static_cast<int>(c.vk);
    }
    // Windows assigns no key to 0xE8, so there is no code to find.
    EXPECT_FALSE(VirtualKeymap::CodeOf(0xE8).has_value());
}

TEST(VirtualKeymapTest, CharactersBeyondUsGetSpareKeysThatTypeThem) {
    const char32_t characters[] = {U'é', U'É', U'€', U'ß', U'ł', U'ü', U'Ω', U'ж', U'中', U'ä'};
    VirtualKeymap keymap;
    for (const char32_t c : characters) {
        // Find only looks a character up and gives out no key; that takes Assign.
        EXPECT_FALSE(keymap.Find(c).has_value());
        ASSERT_TRUE(keymap.Assign(c).has_value());
    }
    // Built after the last assignment, as an earlier snapshot would lack the later characters.
    const CompiledKeymap compiled(keymap);
    ASSERT_TRUE(compiled.Valid());
    for (const char32_t c : characters) {
        const auto key = keymap.Find(c);
        ASSERT_TRUE(key.has_value());
        EXPECT_GE(key->code, VirtualKeymap::kFirstSpare);
        EXPECT_LE(key->code, VirtualKeymap::kLastSpare);
        EXPECT_EQ(compiled.Types(*key), c) << static_cast<unsigned>(c);
    }
}

TEST(VirtualKeymapTest, WhenTheSpareKeysRunOutTheOneUsedLongestAgoIsGivenUp) {
    VirtualKeymap keymap;
    constexpr char32_t kFirst = 0x4E00;
    // Both ends of the range are usable, hence the 1 added.
    constexpr unsigned kSpares = VirtualKeymap::kLastSpare - VirtualKeymap::kFirstSpare + 1;
    for (char32_t c = kFirst; c < kFirst + kSpares; ++c) {
        ASSERT_TRUE(keymap.Assign(c).has_value());
    }
    // kFirst was assigned first and would be the one to go. Touching it makes it the most recently
    // used, which leaves kFirst + 1 as the oldest.
    keymap.Touch(kFirst);
    const auto newcomer = keymap.Assign(U'é');
    ASSERT_TRUE(newcomer.has_value());
    EXPECT_TRUE(keymap.Find(kFirst).has_value());
    EXPECT_FALSE(keymap.Find(kFirst + 1).has_value());
    const CompiledKeymap compiled(keymap);
    ASSERT_TRUE(compiled.Valid());
    // The reused key must type its new character in the compiled text, not the one it gave up.
    EXPECT_EQ(compiled.Types(*newcomer), U'é');
    // The last character assigned before the newcomer keeps its key and still types itself.
    EXPECT_EQ(compiled.Types(*keymap.Find(kFirst + kSpares - 1)), kFirst + kSpares - 1);
}

}  // namespace
}  // namespace lk
