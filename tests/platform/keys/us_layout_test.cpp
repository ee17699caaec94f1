/*
 * Pins the US keyboard layout in three directions: from a byte to its key and modifiers, from a
 * key to its scan code, and from a key with modifiers back to the byte. Two tables hold the
 * expected answers, and loops over the whole byte range check that no ASCII byte lacks a key and
 * that no higher byte has one. The round trip ties VkKeyScanA to CharacterOf, so a change to one
 * needs the matching change to the other.
 */
#include "platform/keys/us_layout.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

// The byte is kept as an int so that a failure prints it as a number and not as a character.
struct KeyScanCase {
    int byte;
    int expected;
};

// Modifier bits as VkKeyScanA returns them, above the virtual key in the low byte.
constexpr int kShift = 0x100;
constexpr int kCtrl = 0x200;

TEST(UsLayoutTest, VkKeyScanAnswersTheUsKeys) {
    // Control characters are reached with CTRL, some with SHIFT too: 0x1E is CTRL+SHIFT+6, so
    // 0x200 | 0x100 | 0x36 = 0x336. A line feed is CTRL+ENTER, 0x20D, while a carriage return is
    // ENTER alone.
    const KeyScanCase cases[] = {
        {'a', 'A'},
        {'z', 'Z'},
        {'A', kShift | 'A'},
        {'Q', kShift | 'Q'},
        {'0', '0'},
        {'9', '9'},
        {' ', VK_SPACE},
        {'!', kShift | '1'},
        {'@', kShift | '2'},
        {')', kShift | '0'},
        {';', 0xBA},
        {':', kShift | 0xBA},
        {'=', 0xBB},
        {'+', kShift | 0xBB},
        {',', 0xBC},
        {'<', kShift | 0xBC},
        {'-', 0xBD},
        {'_', kShift | 0xBD},
        {'.', 0xBE},
        {'>', kShift | 0xBE},
        {'/', 0xBF},
        {'?', kShift | 0xBF},
        {'`', 0xC0},
        {'~', kShift | 0xC0},
        {'[', 0xDB},
        {'{', kShift | 0xDB},
        {'\\', 0xDC},
        {'|', kShift | 0xDC},
        {']', 0xDD},
        {'}', kShift | 0xDD},
        {'\'', 0xDE},
        {'"', kShift | 0xDE},
        {'\r', VK_RETURN},
        {'\n', kCtrl | VK_RETURN},
        {'\t', VK_TAB},
        {'\b', VK_BACK},
        {0x1B, VK_ESCAPE},
        {0x01, kCtrl | 'A'},
        {0x03, kCtrl | 'C'},
        {0x0B, kCtrl | 'K'},
        {0x0C, kCtrl | 'L'},
        {0x1A, kCtrl | 'Z'},
        {0x1C, kCtrl | 0xDC},
        {0x1D, kCtrl | 0xDD},
        {0x1E, kCtrl | kShift | '6'},
        {0x1F, kCtrl | kShift | 0xBD},
        {0x00, kCtrl | kShift | '2'},
        {0x7F, kCtrl | VK_BACK},
    };
    const UsLayout layout;
    for (const KeyScanCase& c : cases) {
        // Cast to 16 unsigned bits, a missing key's -1 reads as 0xFFFF, which no row expects.
        EXPECT_EQ(static_cast<std::uint16_t>(layout.VkKeyScanA(static_cast<char>(c.byte))),
                  c.expected)
            << "byte 0x" << std::hex << c.byte;
    }
}

TEST(UsLayoutTest, BytesAboveAsciiHaveNoKey) {
    const UsLayout layout;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        // Where char is signed these bytes arrive as negative numbers, -128 to -1, and must still
        // be answered with -1.
        EXPECT_EQ(layout.VkKeyScanA(static_cast<char>(byte)), -1) << "byte 0x" << std::hex << byte;
    }
}

TEST(UsLayoutTest, EveryAsciiByteHasAKeyWithAScanCode) {
    const UsLayout layout;
    for (int byte = 0; byte < 0x80; ++byte) {
        const SHORT result = layout.VkKeyScanA(static_cast<char>(byte));
        // Stops the test here, since -1 would pass for key 0xFF with every modifier in the checks
        // below.
        ASSERT_NE(result, -1) << "byte 0x" << std::hex << byte;
        const UINT vk = static_cast<UINT>(result) & 0xFFU;
        EXPECT_NE(layout.MapVirtualKeyA(vk, MAPVK_VK_TO_VSC), 0U) << "byte 0x" << std::hex << byte;
        EXPECT_EQ(static_cast<UINT>(result) & 0xF800U, 0U) << "only SHIFT and CTRL are used";
    }
}

TEST(UsLayoutTest, KeysTypeWhatVkKeyScanClaims) {
    const UsLayout layout;
    for (int byte = 0; byte < 0x80; ++byte) {
        const auto result = static_cast<UINT>(layout.VkKeyScanA(static_cast<char>(byte)));
        const auto vk = static_cast<BYTE>(result & 0xFFU);
        // Byte 0x1F, for example, scans to 0x3BD: key 0xBD with SHIFT and CTRL, which must give
        // 0x1F again.
        EXPECT_EQ(layout.CharacterOf(vk, (result & 0x100U) != 0, (result & 0x200U) != 0), byte)
            << "byte 0x" << std::hex << byte;
    }
}

struct ScanCase {
    UINT vk;
    UINT scan;
};

TEST(UsLayoutTest, MapVirtualKeyGivesSetOneScanCodes) {
    // The answer leaves out the extended prefix, so two keys may share a code: HOME has 0x47,
    // INSERT and NUMPAD0 both 0x52, PAUSE and NUMLOCK both 0x45. The function keys do not run on
    // evenly either: F10 is 0x44 and F11 is 0x57.
    const ScanCase cases[] = {
        {'A', 0x1E},        {'Q', 0x10},        {'Z', 0x2C},         {'M', 0x32},
        {'1', 0x02},        {'0', 0x0B},        {VK_SPACE, 0x39},    {VK_RETURN, 0x1C},
        {VK_TAB, 0x0F},     {VK_BACK, 0x0E},    {VK_ESCAPE, 0x01},   {VK_SHIFT, 0x2A},
        {VK_CONTROL, 0x1D}, {VK_MENU, 0x38},    {VK_CAPITAL, 0x3A},  {VK_NUMLOCK, 0x45},
        {VK_SCROLL, 0x46},  {VK_PAUSE, 0x45},   {VK_SNAPSHOT, 0x54}, {VK_HOME, 0x47},
        {VK_END, 0x4F},     {VK_PRIOR, 0x49},   {VK_NEXT, 0x51},     {VK_LEFT, 0x4B},
        {VK_UP, 0x48},      {VK_RIGHT, 0x4D},   {VK_DOWN, 0x50},     {VK_INSERT, 0x52},
        {VK_DELETE, 0x53},  {VK_F1, 0x3B},      {VK_F1 + 9, 0x44},   {VK_F1 + 10, 0x57},
        {VK_F12, 0x58},     {VK_NUMPAD0, 0x52}, {VK_NUMPAD9, 0x49},  {VK_LWIN, 0x5B},
        {VK_RWIN, 0x5C},    {VK_APPS, 0x5D},    {0xBA, 0x27},        {0xBB, 0x0D},
        {0xBC, 0x33},       {0xBD, 0x0C},       {0xBE, 0x34},        {0xBF, 0x35},
        {0xC0, 0x29},       {0xDB, 0x1A},       {0xDC, 0x2B},        {0xDD, 0x1B},
        {0xDE, 0x28},
    };
    const UsLayout layout;
    for (const ScanCase& c : cases) {
        EXPECT_EQ(layout.MapVirtualKeyA(c.vk, MAPVK_VK_TO_VSC), c.scan)
            << "vk 0x" << std::hex << c.vk;
    }
}

TEST(UsLayoutTest, MapVirtualKeyAnswersZeroWithoutAKey) {
    const UsLayout layout;
    // The last two do not fit in a byte and must still give zero.
    for (const UINT vk : {0x00U, 0x07U, 0x3AU, 0xFFU, 0x100U, 0xFFFFFFFFU}) {
        EXPECT_EQ(layout.MapVirtualKeyA(vk, MAPVK_VK_TO_VSC), 0U) << "vk 0x" << std::hex << vk;
    }
    // 'A' has scan code 0x1E under MAPVK_VK_TO_VSC, so the zero comes from the map type alone.
    for (const UINT mapType : {1U, 2U, 3U, 4U}) {
        EXPECT_EQ(layout.MapVirtualKeyA('A', mapType), 0U) << "map type " << mapType;
    }
}

}  // namespace
}  // namespace lk
