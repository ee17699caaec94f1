/*
 * Types text on a recording keyboard and turns the recorded events back into text, so that a round
 * trip shows whether both directions agree. Type asks the layout for each byte's key and
 * modifiers, Press records one event and moves the virtual clock, and Typed hands the whole
 * recording to TypedText. Events pile up in the fixture until ClearEvents. The last test checks
 * the readable listing on hand-made events.
 */
#include "platform/sim/key_event_text.h"

#include <gtest/gtest.h>

#include "platform/sim/virtual_clock.h"

namespace lk {
namespace {

constexpr DWORD kDown = KEYEVENTF_EXTENDEDKEY;
constexpr DWORD kUp = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;

class KeyEventTextTest : public ::testing::Test {
protected:
    // Types each byte as a careful typist would: modifiers down, the key, modifiers up.
    void Type(const std::string& text) {
        for (const char ch : text) {
            // The low byte is the virtual key, bit 8 asks for SHIFT and bit 9 for CTRL: 'A' gives
            // 0x141, SHIFT with key 0x41.
            const auto result = static_cast<UINT>(layout_.VkKeyScanA(ch));
            const auto vk = static_cast<BYTE>(result & 0xFFU);
            const bool shift = (result & 0x100U) != 0;
            const bool ctrl = (result & 0x200U) != 0;
            if (shift) {
                Press(VK_SHIFT, kDown);
            }
            if (ctrl) {
                Press(VK_CONTROL, kDown);
            }
            Press(vk, kDown);
            Press(vk, kUp);
            if (ctrl) {
                Press(VK_CONTROL, kUp);
            }
            if (shift) {
                Press(VK_SHIFT, kUp);
            }
        }
    }
    void Press(BYTE vk, DWORD flags) {
        keyboard_.keybd_event(vk, static_cast<BYTE>(layout_.MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)),
                              flags, 0);
        clock_.Sleep(10);
    }
    std::string Typed(bool capsLockOn = false) const {
        return TypedText(keyboard_.Events(), layout_, capsLockOn);
    }

    UsLayout layout_;
    VirtualClock clock_;
    // Declared after the layout and the clock because it is built from them, and members are built
    // in order of declaration.
    RecordingKeyboard keyboard_{layout_, clock_};
};

TEST_F(KeyEventTextTest, EveryAsciiByteRoundTrips) {
    std::string all;
    for (int byte = 0; byte < 0x80; ++byte) {
        all += static_cast<char>(byte);
    }
    Type(all);
    EXPECT_EQ(Typed(), all);
}

TEST_F(KeyEventTextTest, TagIdWithLineBreak) {
    Type("E0040150A1B2C3D4\r\n");
    EXPECT_EQ(Typed(), "E0040150A1B2C3D4\r\n");
}

TEST_F(KeyEventTextTest, CapsLockInvertsShiftOnLettersOnly) {
    Type("aB1!");
    // No Caps Lock press is recorded here; the argument says it was on from the start.
    EXPECT_EQ(Typed(true), "Ab1!");
    // Without this the first four characters would be read again. From here the lock is switched
    // by recorded presses: on for "aB;", off again for the last "a".
    keyboard_.ClearEvents();
    Press(VK_CAPITAL, kDown);
    Press(VK_CAPITAL, kUp);
    Type("aB;");
    Press(VK_CAPITAL, kDown);
    Press(VK_CAPITAL, kUp);
    Type("a");
    EXPECT_EQ(Typed(), "Ab;a");
}

TEST_F(KeyEventTextTest, AltSwallowsKeysAndCtrlShiftLettersStayControlCharacters) {
    Press(VK_MENU, kDown);
    Type("x");
    Press(VK_MENU, kUp);
    Press(VK_CONTROL, kDown);
    Press(VK_SHIFT, kDown);
    Press('A', kDown);
    Press('A', kUp);
    Press(VK_SHIFT, kUp);
    Press(VK_CONTROL, kUp);
    // F5 types no character, so only the 0x01 of CTRL+SHIFT+A is left.
    Press(BYTE{VK_F1 + 4}, kDown);
    Press(BYTE{VK_F1 + 4}, kUp);
    EXPECT_EQ(Typed(), "\x01");
}

TEST(KeyEventTextListingTest, DescribesEachEventOnItsOwnLine) {
    // The numbers in a row are key, scan code, flags, extra value and time. Flag bits without a
    // word of their own are listed in hex, and the extra value only when it is not zero.
    const std::vector<KeyEvent> events = {
        {VK_SHIFT, 0x2A, kDown, 0, 12}, {'A', 0x1E, kUp, 0, 1234567},
        {0xBD, 0x0C, 0, 0, 0},          {0xE8, 0, KEYEVENTF_KEYUP | 0x10, 99, 3},
        {VK_F1 + 4, 0x3F, kDown, 0, 0},
    };
    EXPECT_EQ(DescribeEvents(events),
              "    12ms  down SHIFT (vk 0x10, scan 0x2A, ext)\n"
              "1234567ms  up   A (vk 0x41, scan 0x1E, ext)\n"
              "     0ms  down OEM_MINUS (vk 0xBD, scan 0x0C)\n"
              "     3ms  up   0xE8 (vk 0xE8, scan 0x00, flags 0x10, extra 99)\n"
              "     0ms  down F5 (vk 0x74, scan 0x3F, ext)\n");
    EXPECT_EQ(::testing::PrintToString(events), std::string("\n").append(DescribeEvents(events)));
}

}  // namespace
}  // namespace lk
