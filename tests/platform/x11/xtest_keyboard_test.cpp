#include "platform/x11/xtest_keyboard.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace lk
