#include "platform/x11/xtest_keyboard.h"

#include <gtest/gtest.h>

// Xlib after GoogleTest: Xlib's None macro breaks a GoogleTest name.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace lk {
namespace {

constexpr DWORD kDown = KEYEVENTF_EXTENDEDKEY;
constexpr DWORD kUp = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;

// The keyboard on the display in $DISPLAY (a private Xvfb), whose layout the tests switch with
// setxkbmap as a user would.
class XTestKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("setxkbmap us"), 0);
        connection_ = XConnection::Open();
        ASSERT_NE(connection_, nullptr) << "no X display; run under with_xvfb.sh";
        keyboard_ = XTestKeyboard::Create(*connection_);
        ASSERT_NE(keyboard_, nullptr);
    }
    void TearDown() override { std::system("setxkbmap us"); }

    void Tap(BYTE vk) {
        keyboard_->keybd_event(vk, 0, kDown, 0);
        keyboard_->keybd_event(vk, 0, kUp, 0);
    }

    std::unique_ptr<XConnection> connection_;
    std::unique_ptr<XTestKeyboard> keyboard_;
};

TEST_F(XTestKeyboardTest, FollowsALayoutChangeMadeWhileItRuns) {
    EXPECT_EQ(keyboard_->VkKeyScanA('@'), 0x100 | '2');
    EXPECT_EQ(keyboard_->MapVirtualKeyA('Z', MAPVK_VK_TO_VSC), 0x2CU);

    ASSERT_EQ(std::system("setxkbmap de"), 0);
    // AltGr+Q, answered as CTRL+ALT the way Windows answers it.
    EXPECT_EQ(keyboard_->VkKeyScanA('@'), 0x600 | 'Q');
    EXPECT_EQ(keyboard_->MapVirtualKeyA('Z', MAPVK_VK_TO_VSC), 0x15U);
    EXPECT_EQ(keyboard_->VkKeyScanA('\xDF'), 0xBD);  // sharp s on the US minus key
}

TEST_F(XTestKeyboardTest, LockKeysToggleAndReportTheirState) {
    for (const BYTE lock : {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL}) {
        const SHORT before = keyboard_->GetKeyState(lock) & 1;
        Tap(lock);
        EXPECT_EQ(keyboard_->GetKeyState(lock) & 1, before ^ 1) << "vk 0x" << std::hex << +lock;
        Tap(lock);
        EXPECT_EQ(keyboard_->GetKeyState(lock) & 1, before) << "vk 0x" << std::hex << +lock;
    }
}

TEST_F(XTestKeyboardTest, AHeldKeyReportsItselfDown) {
    keyboard_->keybd_event(VK_SHIFT, 0x2A, kDown, 0);
    EXPECT_NE(keyboard_->GetKeyState(VK_SHIFT) & 0x8000, 0);
    keyboard_->keybd_event(VK_SHIFT, 0x2A, kUp, 0);
    EXPECT_EQ(keyboard_->GetKeyState(VK_SHIFT) & 0x8000, 0);
}

// What the server's keymap has on each of these keycodes: the lent ones must be empty again.
std::vector<unsigned long> KeysymsOn(XConnection& connection,
                                     const std::vector<unsigned>& keycodes) {
    std::vector<unsigned long> keysyms;
    for (const unsigned keycode : keycodes) {
        int perKeycode = 0;
        KeySym* mapped = XGetKeyboardMapping(connection.display(), static_cast<KeyCode>(keycode), 1,
                                             &perKeycode);
        keysyms.push_back(mapped != nullptr && perKeycode > 0 ? mapped[0] : NoSymbol);
        if (mapped != nullptr) {
            XFree(mapped);
        }
    }
    return keysyms;
}

TEST_F(XTestKeyboardTest, LendsAKeycodeToAMissingCharacterAndReturnsItWhenTypingPauses) {
    ASSERT_EQ(std::system("setxkbmap ru"), 0);
    const std::vector<unsigned> spare = keyboard_->Keys().SpareKeycodes();
    ASSERT_FALSE(spare.empty());
    ASSERT_FALSE(keyboard_->Keys().Find(U'A'));
    EXPECT_TRUE(keyboard_->TypeCharacter(U'A'));
    const auto lent = KeysymsOn(*connection_, spare);
    EXPECT_EQ(std::count(lent.begin(), lent.end(), XK_A), 1);
    // The loan is no key of the layout.
    EXPECT_FALSE(keyboard_->Keys().Find(U'A'));
    std::this_thread::sleep_for(KeycodeLender::kIdleBeforeReturn * 3);
    EXPECT_EQ(KeysymsOn(*connection_, spare), std::vector<unsigned long>(spare.size(), NoSymbol));
}

TEST_F(XTestKeyboardTest, ALockedCapsOrShiftLockIsLockedAgainAfterEachCharacter) {
    for (const unsigned lock : {LockMask, ShiftMask}) {
        XkbLockModifiers(connection_->display(), XkbUseCoreKbd, lock, lock);
        XSync(connection_->display(), False);
        EXPECT_TRUE(keyboard_->TypeCharacter(U'e'));
        XkbStateRec state{};
        XkbGetState(connection_->display(), XkbUseCoreKbd, &state);
        EXPECT_EQ(state.locked_mods & (LockMask | ShiftMask), lock);
        XkbLockModifiers(connection_->display(), XkbUseCoreKbd, lock, 0);
        XSync(connection_->display(), False);
    }
}

// The server keeps a locked second group when a keymap with one group is loaded, and XKB wraps
// it around: the keys are the first group's, with nothing to lend.
TEST_F(XTestKeyboardTest, TypesInAGroupTheNewKeymapWrapsAround) {
    ASSERT_EQ(std::system("setxkbmap us,th"), 0);
    XkbLockGroup(connection_->display(), XkbUseCoreKbd, 1);
    XSync(connection_->display(), False);
    ASSERT_EQ(std::system("setxkbmap us"), 0);
    const std::vector<unsigned> spare = keyboard_->Keys().SpareKeycodes();
    EXPECT_TRUE(keyboard_->TypeCharacter(U'q'));
    EXPECT_EQ(KeysymsOn(*connection_, spare), std::vector<unsigned long>(spare.size(), NoSymbol));
    EXPECT_EQ(keyboard_->VkKeyScanA('q'), 'Q');
}

TEST_F(XTestKeyboardTest, RefusesWhatNoWindowCanShow) {
    for (const char32_t refused : {U'\0', U'\n', U'\x85', char32_t{0xDC00}, char32_t{0x110000}}) {
        EXPECT_FALSE(keyboard_->TypeCharacter(refused)) << std::hex << +refused;
    }
}

}  // namespace
}  // namespace lk
