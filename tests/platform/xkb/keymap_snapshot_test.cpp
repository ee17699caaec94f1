#include "platform/xkb/keymap_snapshot.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/keys/typed_characters.h"
#include "platform/keys/us_layout.h"
#include "platform/xkb/xkb_handles.h"
#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

constexpr int kShift = 0x100;
constexpr int kAltGr = 0x600;  // CTRL + ALT

// One key as a pc105 keymap lists it: plain, Shift, AltGr, Shift+AltGr.
KeymapKey Key(unsigned keycode, KeySymValue plain, KeySymValue shifted = 0, KeySymValue altGr = 0,
              KeySymValue shiftAltGr = 0) {
    KeymapKey key{keycode, {{plain, false, false}, {shifted, true, false}}};
    if (altGr != 0 || shiftAltGr != 0) {
        key.levels.push_back({altGr, false, true});
        key.levels.push_back({shiftAltGr, true, true});
    }
    return key;
}

// The keys both layouts share: control keys, modifiers, keypad, navigation.
std::vector<KeymapKey> CommonKeys() {
    return {
        Key(9, XK_Escape),
        Key(22, XK_BackSpace),
        Key(23, XK_Tab, XK_ISO_Left_Tab),
        Key(36, XK_Return),
        Key(37, XK_Control_L),
        Key(50, XK_Shift_L),
        Key(62, XK_Shift_R),
        Key(64, XK_Alt_L),
        Key(65, XK_space),
        Key(66, XK_Caps_Lock),
        Key(67, XK_F1),
        Key(77, XK_Num_Lock),
        Key(78, XK_Scroll_Lock),
        Key(79, XK_KP_Home, XK_KP_7),
        Key(96, XK_F12),
        Key(105, XK_Control_R),
        Key(110, XK_Home),
        Key(111, XK_Up),
        Key(119, XK_Delete),
    };
}

std::vector<KeymapKey> UsLayout() {
    auto keys = CommonKeys();
    const std::vector<KeymapKey> typing = {
        Key(10, '1', '!'), Key(11, '2', '@'),  Key(19, '0', ')'), Key(20, '-', '_'),
        Key(24, 'q', 'Q'), Key(29, 'y', 'Y'),  Key(38, 'a', 'A'), Key(47, ';', ':'),
        Key(49, '`', '~'), Key(51, '\\', '|'), Key(52, 'z', 'Z'), Key(26, 'e', 'E'),
        Key(94, '<', '>'), Key(108, XK_Alt_R),
    };
    keys.insert(keys.end(), typing.begin(), typing.end());
    return keys;
}

std::vector<KeymapKey> GermanLayout() {
    auto keys = CommonKeys();
    const std::vector<KeymapKey> typing = {
        Key(10, '1', '!', XK_onesuperior),
        Key(11, '2', '"', XK_twosuperior),
        Key(19, '0', '=', '}'),
        Key(20, XK_ssharp, '?', '\\'),
        Key(24, 'q', 'Q', '@'),
        Key(26, 'e', 'E', XK_EuroSign),
        Key(29, 'z', 'Z', 0x8fb),  // AltGr+Z: leftarrow
        Key(38, 'a', 'A', XK_ae),
        Key(47, XK_odiaeresis, XK_Odiaeresis),
        Key(49, XK_dead_circumflex, XK_degree),
        Key(51, XK_numbersign, '\''),
        Key(52, 'y', 'Y', XK_guillemotright),
        Key(94, '<', '>', '|'),
        Key(16, '7', '/', '{'),
        Key(108, XK_ISO_Level3_Shift),
    };
    keys.insert(keys.end(), typing.begin(), typing.end());
    return keys;
}

struct ScanCase {
    char byte;
    int expected;
};

void ExpectScans(const KeymapSnapshot& layout, const std::vector<ScanCase>& cases) {
    for (const auto& [byte, expected] : cases) {
        EXPECT_EQ(layout.VkKeyScanA(byte), expected)
            << "byte 0x" << std::hex << (static_cast<int>(byte) & 0xFF);
    }
}

TEST(KeymapSnapshotTest, UsLayoutAnswersAsWindowsDoes) {
    const KeymapSnapshot us(UsLayout());
    ExpectScans(us, {
                        {'a', 'A'},
                        {'A', kShift | 'A'},
                        {'y', 'Y'},
                        {'z', 'Z'},
                        {'1', '1'},
                        {'!', kShift | '1'},
                        {'@', kShift | '2'},
                        {'-', VK_OEM_MINUS},
                        {'_', kShift | VK_OEM_MINUS},
                        {';', VK_OEM_1},
                        {'~', kShift | VK_OEM_3},
                        {'\\', VK_OEM_5},
                        {' ', VK_SPACE},
                        {'\r', VK_RETURN},
                        {'\n', 0x200 | VK_RETURN},
                        {'\t', VK_TAB},
                        {'\b', VK_BACK},
                        {'\x1b', VK_ESCAPE},
                        {'\x01', 0x200 | 'A'},
                        // Characters no key types stay without a key: nothing is remapped.
                        {'\xE4', -1},
                        {'\x80', -1},
                        {'{', -1},
                        // Bytes the code page leaves undefined.
                        {'\x81', -1},
                    });
}

TEST(KeymapSnapshotTest, GermanLayoutNamesLettersByWhatTheyTypeAndUsesAltGr) {
    const KeymapSnapshot de(GermanLayout());
    ExpectScans(de, {
                        {'z', 'Z'},
                        {'y', 'Y'},
                        {'Z', kShift | 'Z'},
                        {'"', kShift | '2'},
                        {'@', kAltGr | 'Q'},
                        {'\x80', kAltGr | 'E'},  // the euro sign, a legacy keysym
                        {'{', kAltGr | '7'},
                        {'}', kAltGr | '0'},
                        {'\\', kAltGr | VK_OEM_MINUS},
                        {'|', kAltGr | VK_OEM_102},
                        {'\xDF', VK_OEM_MINUS},  // sharp s
                        {'\xF6', VK_OEM_1},      // o-umlaut
                        {'\xD6', kShift | VK_OEM_1},
                        {'\xB0', kShift | VK_OEM_3},
                        {'\xB2', kAltGr | '2'},
                        // The dead circumflex types nothing by itself.
                        {'^', -1},
                        {'`', -1},
                    });
    // The same key in both layouts keeps its place; what it is called follows what it types.
    EXPECT_EQ(de.KeycodeOf('Z'), 29U);
    EXPECT_EQ(de.MapVirtualKeyA('Z', MAPVK_VK_TO_VSC), 0x15U);
    EXPECT_EQ(de.Level3Keycode(), 108U);
}

TEST(KeymapSnapshotTest, WithoutAThirdLevelKeyAltGrCharactersHaveNoKey) {
    auto keys = GermanLayout();
    std::erase_if(keys, [](const KeymapKey& key) { return key.keycode == 108; });
    const KeymapSnapshot de(keys);
    EXPECT_EQ(de.VkKeyScanA('@'), -1);
    EXPECT_EQ(de.VkKeyScanA('q'), 'Q');
}

TEST(KeymapSnapshotTest, MapsVirtualKeysToScanCodesAndKeycodes) {
    const KeymapSnapshot us(UsLayout());
    struct Case {
        BYTE vk;
        unsigned scan;
        unsigned keycode;
    };
    const Case cases[] = {
        {'A', 0x1E, 38},
        {'Q', 0x10, 24},
        {VK_RETURN, 0x1C, 36},
        {VK_SHIFT, 0x2A, 50},
        {VK_LSHIFT, 0x2A, 50},
        {VK_RSHIFT, 0x36, 62},
        {VK_CONTROL, 0x1D, 37},
        {VK_MENU, 0x38, 64},
        {VK_CAPITAL, 0x3A, 66},
        {VK_F1, 0x3B, 67},
        {VK_F12, 0x58, 96},
        {VK_NUMPAD0 + 7, 0x47, 79},
        {VK_SCROLL, 0x46, 78},
        {VK_OEM_102, 0x56, 94},
        // Keys with a prefixed make code sit elsewhere among the keycodes.
        {VK_HOME, 0x47, 110},
        {VK_UP, 0x48, 111},
        {VK_DELETE, 0x53, 119},
        {VK_RCONTROL, 0x1D, 105},
        {VK_RMENU, 0x38, 108},
    };
    for (const auto& [vk, scan, keycode] : cases) {
        EXPECT_EQ(us.MapVirtualKeyA(vk, MAPVK_VK_TO_VSC), scan) << "vk 0x" << std::hex << +vk;
        EXPECT_EQ(us.KeycodeOf(vk), keycode) << "vk 0x" << std::hex << +vk;
    }
    EXPECT_EQ(us.MapVirtualKeyA(VK_PAUSE, MAPVK_VK_TO_VSC), 0U) << "no Pause key in this table";
    EXPECT_EQ(us.MapVirtualKeyA('A', 1), 0U);
    EXPECT_FALSE(us.KeycodeOf(VK_PAUSE).has_value());
}

// What a key types with the modifiers of a VkKeyScanA answer, by the keymap's own rules.
char32_t Types(xkb_keymap* keymap, const KeymapSnapshot& layout, unsigned keycode, SHORT answer) {
    XkbStatePtr state(xkb_state_new(keymap));
    if ((answer & kScanAltGrBits) != 0) {
        xkb_state_update_key(state.get(), *layout.Level3Keycode(), XKB_KEY_DOWN);
    }
    if ((answer & kScanShiftBit) != 0) {
        xkb_state_update_key(state.get(), *layout.KeycodeOf(VK_SHIFT), XKB_KEY_DOWN);
    }
    return xkb_state_key_get_utf32(state.get(), keycode);
}

// The key VkKeyScanA names must be the key a key event for that name presses: on Dvorak and
// Hungarian the US places of E and 0 type other characters, and naming keys by place sent
// those.
TEST(KeymapSnapshotTest, EveryAnsweredKeyTypesItsCharacter) {
    for (const char* layout : {"us", "de", "hu", "fr", "ru", "ara"}) {
        for (const char* variant : {"", "dvorak"}) {
            if (*variant != '\0' && std::string_view(layout) != "us") {
                continue;
            }
            const XkbKeymapPtr keymap = CompileKeymap({layout, variant, "", "", ""});
            ASSERT_NE(keymap, nullptr) << layout;
            const KeymapSnapshot snapshot = KeymapSnapshot::FromKeymap(keymap.get(), 0);
            for (int byte = 0x20; byte < 0x7F; ++byte) {
                const SHORT answer = snapshot.VkKeyScanA(static_cast<char>(byte));
                if (answer == kNoKeyScan) {
                    continue;
                }
                const auto keycode = snapshot.KeycodeOf(static_cast<BYTE>(answer & 0xFF));
                ASSERT_TRUE(keycode) << layout << "(" << variant << ") '" << char(byte) << "'";
                EXPECT_EQ(Types(keymap.get(), snapshot, *keycode, answer),
                          static_cast<char32_t>(byte))
                    << layout << "(" << variant << ") '" << char(byte) << "'";
            }
        }
    }
}

// The control characters come from one table of Windows keys, the US reference layout's too.
TEST(KeymapSnapshotTest, ControlCharactersAsTheUsReferenceLayoutTypesThem) {
    const XkbKeymapPtr keymap = CompileKeymap({"us", "", "", "", ""});
    ASSERT_NE(keymap, nullptr);
    const KeymapSnapshot snapshot = KeymapSnapshot::FromKeymap(keymap.get(), 0);
    const class UsLayout reference;
    for (int byte = 0; byte <= 0x7F; byte = byte == 0x1F ? 0x7F : byte + 1) {
        EXPECT_EQ(snapshot.VkKeyScanA(static_cast<char>(byte)),
                  reference.VkKeyScanA(static_cast<char>(byte)))
            << "byte 0x" << std::hex << byte;
    }
}

}  // namespace
}  // namespace lk
