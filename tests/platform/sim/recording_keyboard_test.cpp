/*
 * Checks the keyboard that records key events instead of typing them. Each event is stamped from a
 * virtual clock and put into a bounded list, and the same event updates the held and toggled state
 * that GetKeyState reports. Characters typed exactly join that list without going through key
 * codes. Readers take the whole list, or what came since a number they kept, and two threads may
 * use the keyboard at once.
 */
#include "platform/sim/recording_keyboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <thread>

#include "platform/sim/key_event_text.h"
#include "platform/sim/virtual_clock.h"

namespace lk {
namespace {

// A key press has no flag of its own: it is the absence of KEYEVENTF_KEYUP.
constexpr DWORD kDown = KEYEVENTF_EXTENDEDKEY;
constexpr DWORD kUp = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;

class RecordingKeyboardTest : public ::testing::Test {
protected:
    // The clock has to stay above the keyboard, which is built from it: members are initialised in
    // the order they are declared.
    VirtualClock clock_;
    RecordingKeyboard keyboard_{UsLayout{}, clock_};
};

TEST_F(RecordingKeyboardTest, RecordsEveryEventWithTheTimeItArrived) {
    keyboard_.keybd_event('A', 0x1E, kDown, 0);
    clock_.Sleep(10);
    keyboard_.keybd_event('A', 0x1E, kUp, 7);
    clock_.Advance(5);
    keyboard_.keybd_event(VK_SHIFT, 0, 0, 0);

    // The last field is the time in milliseconds. Sleep moves the virtual clock to 10 without
    // waiting, and Advance adds 5 to make 15.
    const std::vector<KeyEvent> expected = {
        {'A', 0x1E, kDown, 0, 0},
        {'A', 0x1E, kUp, 7, 10},
        {VK_SHIFT, 0, 0, 0, 15},
    };
    EXPECT_EQ(keyboard_.Events(), expected);
    keyboard_.ClearEvents();
    EXPECT_TRUE(keyboard_.Events().empty());
}

// Characters typed exactly are kept in order with the key events, typed as themselves whatever
// is held or locked; what no window can show is refused and leaves no trace.
TEST_F(RecordingKeyboardTest, KeepsCharactersTypedExactlyAndRefusesWhatIsNotPrintable) {
    keyboard_.SetToggle(VK_CAPITAL, true);
    keyboard_.keybd_event(VK_SHIFT, 0x2A, kDown, 0);
    // Shift is held and Caps Lock is on, yet 'e' must stay a small letter.
    for (const char32_t printable : {U'e', U'\u20AC', U'\u0416', U'\U0001F600'}) {
        EXPECT_TRUE(keyboard_.TypeCharacter(printable)) << std::hex << +printable;
    }
    keyboard_.keybd_event(VK_SHIFT, 0x2A, kUp, 0);
    for (const char32_t refused :
         {U'\0', U'\r', U'\x7F', U'\x81', char32_t{0xD800}, U'\uFFFE', char32_t{0x110000}}) {
        EXPECT_FALSE(keyboard_.TypeCharacter(refused)) << std::hex << +refused;
    }
    const std::vector<KeyEvent> events = keyboard_.Events();
    // Two Shift events and four characters; the seven refused ones add nothing. Index 2 is the
    // second character, behind Shift down and 'e'.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[2].character, U'\u20AC');
    // Windows-1252 has the euro sign but no Cyrillic or emoji.
    EXPECT_EQ(TypedText(events, UsLayout{}), "e\x80??");
    EXPECT_NE(DescribeEvents(events).find("char U+1F600\n"), std::string::npos);
}

TEST_F(RecordingKeyboardTest, KeepsTheNewestEventsAndHandsOutWhatCameSinceAReaderLastLooked) {
    keyboard_.SetCapacity(2);
    std::uint64_t next = 0;
    keyboard_.keybd_event('A', 0x1E, kDown, 0);
    // The first argument is where to start and the second receives where to go on, so one variable
    // can serve as both. The event numbered 0 moves it to 1.
    EXPECT_EQ(keyboard_.EventsSince(next, next).size(), 1u);
    EXPECT_EQ(next, 1u);
    keyboard_.keybd_event('A', 0x1E, kUp, 0);
    keyboard_.keybd_event('B', 0x30, kDown, 0);
    keyboard_.keybd_event('B', 0x30, kUp, 0);

    // Numbers 1, 2 and 3 have come since, but a capacity of 2 keeps just the two for B. The reader
    // gets those and goes on at 4, without an error for the gap.
    const std::vector<KeyEvent> fresh = keyboard_.EventsSince(next, next);
    // The event numbered 1 was dropped before the reader looked again.
    EXPECT_EQ(TypedText(fresh, UsLayout{}), "b");
    EXPECT_EQ(next, 4u);
    EXPECT_EQ(keyboard_.Events().size(), 2u);
    EXPECT_TRUE(keyboard_.EventsSince(next, next).empty());
}

TEST_F(RecordingKeyboardTest, KeyStateShowsHeldKeysInTheHighBit) {
    EXPECT_EQ(keyboard_.GetKeyState(VK_SHIFT), 0);
    keyboard_.keybd_event(VK_SHIFT, 0x2A, kDown, 0);
    // GetKeyState returns a signed 16-bit value, so the high bit makes it negative. The cast lets
    // it be compared with 0x8000.
    EXPECT_EQ(static_cast<std::uint16_t>(keyboard_.GetKeyState(VK_SHIFT)), 0x8000);
    EXPECT_LT(keyboard_.GetKeyState(VK_SHIFT), 0) << "held keys read as negative, as on Windows";
    keyboard_.keybd_event(VK_SHIFT, 0x2A, kUp, 0);
    EXPECT_EQ(keyboard_.GetKeyState(VK_SHIFT), 0);
}

TEST_F(RecordingKeyboardTest, LockKeysToggleOnKeyDownOnly) {
    for (const BYTE vk : std::initializer_list<BYTE>{VK_CAPITAL, VK_NUMLOCK, VK_SCROLL}) {
        SCOPED_TRACE(KeyName(vk));
        EXPECT_EQ(keyboard_.GetKeyState(vk), 0);
        keyboard_.SetToggle(vk, true);
        EXPECT_EQ(keyboard_.GetKeyState(vk), 1);

        // The toggle was set on above. The press turns it off at once, so the low bit is already
        // clear while the key is held: 0x8000, not 0x8001.
        keyboard_.keybd_event(vk, 0, kDown, 0);
        EXPECT_EQ(static_cast<std::uint16_t>(keyboard_.GetKeyState(vk)), 0x8000);
        keyboard_.keybd_event(vk, 0, kDown, 0);  // auto-repeat does not toggle again
        keyboard_.keybd_event(vk, 0, kUp, 0);
        EXPECT_EQ(keyboard_.GetKeyState(vk), 0);

        keyboard_.keybd_event(vk, 0, kDown, 0);
        keyboard_.keybd_event(vk, 0, kUp, 0);
        EXPECT_EQ(keyboard_.GetKeyState(vk), 1);
    }
}

TEST_F(RecordingKeyboardTest, OtherKeysDoNotToggle) {
    keyboard_.keybd_event('A', 0, kDown, 0);
    keyboard_.keybd_event('A', 0, kUp, 0);
    EXPECT_EQ(keyboard_.GetKeyState('A'), 0);
}

TEST_F(RecordingKeyboardTest, OutOfRangeKeyCodesAreHarmless) {
    // Key codes run from 0 to 255, so these are the nearest values outside on either side.
    keyboard_.SetToggle(-1, true);
    keyboard_.SetToggle(256, true);
    EXPECT_EQ(keyboard_.GetKeyState(-1), 0);
    EXPECT_EQ(keyboard_.GetKeyState(256), 0);
    EXPECT_EQ(keyboard_.GetKeyState(0x7FFFFFFF), 0);
}

TEST_F(RecordingKeyboardTest, AnswersFromItsLayout) {
    const UsLayout layout;
    // Going through int reaches all 256 byte values; a char counter could not hold 256 to end the
    // loop. Where char is signed, the upper half arrives as negative values.
    for (int byte = 0; byte < 256; ++byte) {
        const auto ch = static_cast<char>(byte);
        EXPECT_EQ(keyboard_.VkKeyScanA(ch), layout.VkKeyScanA(ch));
    }
    EXPECT_EQ(keyboard_.MapVirtualKeyA(VK_SHIFT, MAPVK_VK_TO_VSC), 0x2AU);
    EXPECT_EQ(keyboard_.MapVirtualKeyA(VK_SHIFT, 1), 0U);
}

TEST_F(RecordingKeyboardTest, TwoThreadsMayTypeAtOnce) {
    constexpr int kEventsPerThread = 2000;
    auto type = [this](BYTE vk) {
        for (int i = 0; i < kEventsPerThread; ++i) {
            // Each thread starts with a press and alternates, so its 2000 events are 1000 full
            // taps.
            keyboard_.keybd_event(vk, 0, (i % 2 == 0) ? kDown : kUp, 0);
            keyboard_.GetKeyState(VK_CAPITAL);
        }
    };
    std::thread first(type, BYTE{'A'});
    std::thread second(type, VK_CAPITAL);
    first.join();
    second.join();
    // No event may be lost between the threads, and the capacity a keyboard starts with has to
    // hold all 4000.
    EXPECT_EQ(keyboard_.Events().size(), 2U * kEventsPerThread);
    EXPECT_EQ(keyboard_.GetKeyState(VK_CAPITAL), 0) << "an even number of taps";
}

}  // namespace
}  // namespace lk
