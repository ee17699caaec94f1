// The keyboard and window services on user32, against windows of this test's own.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_window_services.h"

namespace lk {
namespace {

TEST(Win32Keyboard, AnswersFromTheUsLayout) {
    Win32Keyboard keyboard;
    EXPECT_EQ(keyboard.VkKeyScanA('a'), 'A');
    // The high byte holds the shift state, where 1 is Shift: 'A' gives 0x141.
    EXPECT_EQ(keyboard.VkKeyScanA('A'), 0x100 | 'A');
    EXPECT_EQ(keyboard.VkKeyScanA('\r'), VK_RETURN);
    EXPECT_EQ(keyboard.MapVirtualKeyA(VK_RETURN, MAPVK_VK_TO_VSC), 0x1CU);
    EXPECT_EQ(keyboard.MapVirtualKeyA('A', MAPVK_VK_TO_VSC), 0x1EU);
    // Caps Lock may be on or off on the test machine, so its toggle bit is compared with what
    // user32 itself says.
    EXPECT_EQ(keyboard.GetKeyState(VK_CAPITAL) & 1, ::GetKeyState(VK_CAPITAL) & 1);
}

// Makes a fresh top-level window with one child for each test. Neither has WS_VISIBLE, so nothing
// appears on the screen.
class OwnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        top_ = CreateWindowExA(0, "STATIC", "Larkspur Finder Test", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
        child_ = CreateWindowExA(0, "EDIT", "Child Text", WS_CHILD, 0, 0, 10, 10, top_, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(top_, nullptr);
        ASSERT_NE(child_, nullptr);
    }
    // Destroying the parent destroys the child too.
    void TearDown() override { DestroyWindow(top_); }

    Win32WindowServices services_;
    HWND top_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(OwnWindows, EnumerationsFindThemWithTheirTextsAndClasses) {
    // The walk's state travels through the LPARAM, because a lambda used as a plain callback
    // cannot capture.
    struct Walk {
        std::vector<HWND> seen;
        HWND stopAt = nullptr;
    } walk{{}, top_};
    const WNDENUMPROC collect = [](HWND window, LPARAM parameter) -> BOOL {
        auto* state = reinterpret_cast<Walk*>(parameter);
        state->seen.push_back(window);
        return window == state->stopAt ? FALSE : TRUE;
    };
    services_.EnumWindows(collect, reinterpret_cast<LPARAM>(&walk));
    ASSERT_FALSE(walk.seen.empty());
    // Other windows may come before top_, but none may follow it once the callback has returned
    // FALSE.
    EXPECT_EQ(walk.seen.back(), top_) << "a callback result of 0 ends the walk";

    // Clears the list and sets stopAt to null, which no window equals, so this walk runs to its
    // end.
    walk = Walk{};
    services_.EnumChildWindows(top_, collect, reinterpret_cast<LPARAM>(&walk));
    EXPECT_EQ(walk.seen, std::vector<HWND>{child_});

    char text[255] = "";
    EXPECT_EQ(services_.GetWindowTextA(top_, text, sizeof text), 20);
    EXPECT_STREQ(text, "Larkspur Finder Test");
    EXPECT_GT(services_.GetClassNameA(child_, text, sizeof text), 0);
    // Compared without regard to case, since the class name comes back as it was registered, not
    // as CreateWindowExA was given it.
    EXPECT_EQ(_stricmp(text, "Edit"), 0);

    char childText[1024] = {};
    DWORD_PTR result = 0;
    // The return value only says that the window answered in time; the length of the text, 10
    // characters without the terminator, comes back in result.
    EXPECT_NE(services_.SendMessageTimeoutA(child_, WM_GETTEXT, sizeof childText,
                                            reinterpret_cast<LPARAM>(childText), SMTO_ABORTIFHUNG,
                                            1000, &result),
              0);
    EXPECT_EQ(result, 10U);
    EXPECT_STREQ(childText, "Child Text");
}

TEST(Win32WindowServices, LowerCasesInTheAnsiCodePage) {
    Win32WindowServices services;
    char text[] = "Larkspur NOTEPAD";
    // The result is the number of characters processed: 8 + 1 + 7 = 16, including those that were
    // lower case already.
    EXPECT_EQ(services.CharLowerBuffA(text, static_cast<DWORD>(std::strlen(text))), 16U);
    EXPECT_STREQ(text, "larkspur notepad");
}

}  // namespace
}  // namespace lk
