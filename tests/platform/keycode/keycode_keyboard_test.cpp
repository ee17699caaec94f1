#include "platform/keycode/keycode_keyboard.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/recording_notices.h"
#include "platform/xkb/xkb_handles.h"
#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

// The compositor's side: the user's keymap, its state moved by the keys that arrive, and the
// text a focused window receives from them. What the route's layout source tells of it (the
// group in force, the locks) and whether it can switch groups is set per route.
class Compositor final : public ILayoutSource, public IKeyInjector {
public:
    void Use(const XkbLayoutNames& names, unsigned group = 0) {
        XkbKeymapPtr compiled = CompileKeymap(names);
        ASSERT_NE(compiled, nullptr) << names.layout;
        keymap_ = std::move(compiled);
        state_.reset(xkb_state_new(keymap_.get()));
        ++generation_;
        xkb_state_update_mask(state_.get(), 0, 0, 0, 0, 0, group);
    }

    // Locks what the named modifiers are, as the user's own lock keys would.
    void Lock(std::initializer_list<const char*> modifiers) {
        std::uint32_t mask = 0;
        for (const char* name : modifiers) {
            mask |= 1U << xkb_keymap_mod_get_index(keymap_.get(), name);
        }
        xkb_state_update_mask(state_.get(), 0, 0, mask, 0, 0, Group());
    }

    void TellsLocks(bool tells) { tellsLocks_ = tells; }
    void TellsGroup(bool tells) { tellsGroup_ = tells; }
    void Switches(bool switches) { switches_ = switches; }
    void Refuse() { refused_ = true; }

    LayoutState Current() override {
        LayoutState state;
        state.keymap = keymap_;
        state.generation = generation_;
        // A source that does not know the group in force still has one it heard last.
        state.group = tellsGroup_ ? Group() : 0;
        state.groupKnown = tellsGroup_;
        state.groupSelectable = switches_;
        if (tellsLocks_) {
            state.lockedModifiers = xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED);
        }
        return state;
    }

    bool SelectGroup(unsigned group) override {
        if (!switches_) {
            return false;
        }
        ++switches_made_;
        xkb_state_update_mask(state_.get(), 0, 0, Locked(), 0, 0, group);
        return true;
    }

    bool SendKey(unsigned evdevCode, bool down) override {
        if (refused_) {
            return false;
        }
        const xkb_keycode_t keycode = evdevCode + 8;
        if (down) {
            ++held_;
            const char32_t character = xkb_state_key_get_utf32(state_.get(), keycode);
            if (character >= 0x20) {
                received_ += character;
            }
        } else {
            --held_;
        }
        xkb_state_update_key(state_.get(), keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        return true;
    }

    const std::u32string& Received() const { return received_; }
    unsigned ActiveGroup() const { return Group(); }
    int SwitchesMade() const { return switches_made_; }
    int Held() const { return held_; }
    std::uint32_t Locked() const {
        return xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED);
    }

private:
    unsigned Group() const {
        return xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE);
    }

    std::shared_ptr<xkb_keymap> keymap_;
    XkbStatePtr state_;
    std::uint64_t generation_ = 0;
    bool tellsLocks_ = true;
    bool tellsGroup_ = true;
    bool switches_ = false;
    int switches_made_ = 0;
    bool refused_ = false;
    std::u32string received_;
    int held_ = 0;
};

XkbLayoutNames Layout(std::string layout, std::string variant = {}, std::string options = {}) {
    XkbLayoutNames names;
    names.layout = std::move(layout);
    names.variant = std::move(variant);
    names.options = std::move(options);
    return names;
}

class KeycodeKeyboardTest : public ::testing::Test {
protected:
    KeycodeKeyboard::Options Quiet() {
        return {.eventSpacing = std::chrono::microseconds{0}, .notices = &notices_};
    }

    void Type(KeycodeKeyboard& keyboard, const std::u32string& text) {
        for (const char32_t character : text) {
            keyboard.TypeCharacter(character);
        }
    }

    Compositor compositor_;
    RecordingNotices notices_;
};

struct LayoutCase {
    XkbLayoutNames names;
    unsigned group;
    std::initializer_list<const char*> locked;
    std::u32string text;
};

TEST_F(KeycodeKeyboardTest, TextArrivesExactlyWhateverTheLayoutGroupAndLocks) {
    const LayoutCase cases[] = {
        {Layout("us"), 0, {}, U"E00401508A3C217F az"},
        {Layout("de"), 0, {XKB_MOD_NAME_CAPS}, U"E00401508A3C217F zyß€Ü@"},
        {Layout("fr"), 0, {XKB_MOD_NAME_CAPS, XKB_MOD_NAME_NUM}, U"E00401508A3C217F aqé€"},
        {Layout("us,ru"), 1, {}, U"04015083217 жЖ"},
        {Layout("us", "dvorak"), 0, {XKB_MOD_NAME_CAPS}, U"E00401508A3C217F"},
        {Layout("de", "", "caps:shiftlock"), 0, {XKB_MOD_NAME_SHIFT}, U"E0a3c"},
    };
    for (const LayoutCase& layoutCase : cases) {
        SCOPED_TRACE(layoutCase.names.layout + " " + layoutCase.names.variant + " " +
                     layoutCase.names.options);
        compositor_.Use(layoutCase.names, layoutCase.group);
        compositor_.Lock(layoutCase.locked);
        const std::uint32_t locked = compositor_.Locked();
        {
            KeycodeKeyboard keyboard(compositor_, compositor_, Quiet());
            Type(keyboard, layoutCase.text);
        }
        EXPECT_EQ(compositor_.Received(), layoutCase.text);
        EXPECT_EQ(compositor_.Locked(), locked);
        compositor_ = Compositor();
    }
}

TEST_F(KeycodeKeyboardTest, LocksAreAsBeforeAndNoKeyStaysHeld) {
    compositor_.Use(Layout("de"));
    compositor_.Lock({XKB_MOD_NAME_CAPS, XKB_MOD_NAME_NUM});
    const std::uint32_t locked = compositor_.Locked();
    KeycodeKeyboard keyboard(compositor_, compositor_, Quiet());
    Type(keyboard, U"Ab1€");
    EXPECT_EQ(compositor_.Locked(), locked);
    EXPECT_EQ(compositor_.Held(), 0);
    EXPECT_EQ(keyboard.GetKeyState(VK_CAPITAL) & 1, 1);
}

TEST_F(KeycodeKeyboardTest, ItsOwnLockKeysAreRememberedWhereTheCompositorTellsNone) {
    compositor_.Use(Layout("us"));
    compositor_.TellsLocks(false);
    KeycodeKeyboard keyboard(compositor_, compositor_, Quiet());
    keyboard.keybd_event(VK_CAPITAL, 0, 0, 0);
    keyboard.keybd_event(VK_CAPITAL, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(keyboard.GetKeyState(VK_CAPITAL) & 1, 1);
    Type(keyboard, U"Ab");
    EXPECT_EQ(compositor_.Received(), U"Ab");
}

TEST_F(KeycodeKeyboardTest, ALayoutSwitchReachesTheNextCharacter) {
    compositor_.Use(Layout("us"));
    KeycodeKeyboard keyboard(compositor_, compositor_, Quiet());
    Type(keyboard, U"yz");
    compositor_.Use(Layout("de"));
    Type(keyboard, U"yz");
    compositor_.Use(Layout("fr"));
    Type(keyboard, U"aq");
    EXPECT_EQ(compositor_.Received(), U"yzyzaq");
}

TEST_F(KeycodeKeyboardTest, ACharacterTheLayoutLacksIsNamedEachTimeAndLeftOut) {
    compositor_.Use(Layout("us"));
    KeycodeKeyboard keyboard(compositor_, compositor_, Quiet());
    EXPECT_FALSE(keyboard.TypeCharacter(U'é'));
    EXPECT_TRUE(keyboard.TypeCharacter(U'e'));
    EXPECT_FALSE(keyboard.TypeCharacter(U'é'));
    EXPECT_EQ(compositor_.Received(), U"e");
    const Notice notice{NoticeKind::kCharacterMissing,
                        "\"é\" is left out: \"English (US)\" has no key for \"é\": add a "
                        "layout that has them"};
    EXPECT_EQ(notices_.Reported(), (std::vector<Notice>{notice, notice}));
}

// The keycode routes as their layout sources see the compositor: KWin's fake input asks KWin
// for the group and the locks and switches groups through it; GNOME's remote desktop and uinput
// take the group from GNOME's input sources and the locks from the keyboard lights, or, where
// no input sources are kept, know the group only while the bar has the focus.
struct Route {
    const char* name;
    bool tellsGroup;
    bool switches;
};
constexpr Route kFakeInput{"fake input", true, true};
constexpr Route kRemoteDesktop{"remote desktop", true, false};
constexpr Route kUinput{"uinput", true, false};
constexpr Route kNoGroupTold{"remote desktop, no input sources", false, false};

struct ExactCase {
    XkbLayoutNames names;
    unsigned group = 0;
    bool capsLock = false;
    // Per route, in the order of kRoutes: whether the text arrives whole (else nothing of it).
    std::array<bool, 4> typed{};
};

TEST_F(KeycodeKeyboardTest, EveryRouteTypesTheExactIdOrNothingOnEveryLayout) {
    constexpr std::array<Route, 4> kRoutes = {kFakeInput, kRemoteDesktop, kUinput, kNoGroupTold};
    const std::u32string id = U"E00401508A3C217F";
    const ExactCase cases[] = {
        {Layout("us"), 0, false, {true, true, true, true}},
        {Layout("de"), 0, false, {true, true, true, true}},
        {Layout("us,ru"), 0, false, {true, true, true, false}},
        {Layout("us,ru"), 1, false, {true, false, false, false}},
        {Layout("ru"), 0, false, {false, false, false, false}},
        {Layout("us"), 0, true, {true, true, true, true}},
        {Layout("us,ru"), 1, true, {true, false, false, false}},
    };
    for (const ExactCase& exactCase : cases) {
        for (std::size_t route = 0; route < kRoutes.size(); ++route) {
            SCOPED_TRACE(exactCase.names.layout + " group " + std::to_string(exactCase.group) +
                         (exactCase.capsLock ? " Caps Lock" : "") + ", " + kRoutes[route].name);
            Compositor compositor;
            compositor.Use(exactCase.names, exactCase.group);
            if (exactCase.capsLock) {
                compositor.Lock({XKB_MOD_NAME_CAPS});
            }
            compositor.TellsGroup(kRoutes[route].tellsGroup);
            compositor.Switches(kRoutes[route].switches);
            RecordingNotices notices;
            KeycodeKeyboard keyboard(
                compositor, compositor,
                {.eventSpacing = std::chrono::microseconds{0}, .notices = &notices});
            const std::string refusal = keyboard.Untypable(id);
            if (refusal.empty()) {
                Type(keyboard, id);
            }
            EXPECT_EQ(compositor.Received(), exactCase.typed[route] ? id : U"");
            EXPECT_EQ(refusal.empty(), exactCase.typed[route]) << refusal;
            // The user's layout is as it was.
            EXPECT_EQ(compositor.ActiveGroup(), exactCase.group);
            if (!refusal.empty()) {
                EXPECT_EQ(notices.Texts(NoticeKind::kCharacterMissing),
                          std::vector<std::string>{"a text was not typed: " + refusal});
            }
        }
    }
}

TEST_F(KeycodeKeyboardTest, ARefusalNamesTheCharactersAndTheFix) {
    const struct {
        XkbLayoutNames names;
        unsigned group;
        bool tellsGroup;
        std::u32string text;
        std::string refusal;
    } cases[] = {
        {Layout("us,ru"), 1, true, U"E0A0E",
         "the active layout \"Russian\" has no key for \"E\", \"A\", and this desktop lets no "
         "program switch layouts: switch to a Latin layout (\"English (US)\") first"},
        {Layout("ru"), 0, true, U"0F", "\"Russian\" has no key for \"F\": add the us layout"},
        {Layout("us,ru"), 0, false, U"0C",
         "the desktop does not tell which keyboard layout is active, and its layouts put \"C\" on "
         "different keys: keep one layout, or use a desktop that tells it"},
        {Layout("us,de"), 0, true, U"€",
         "the active layout \"English (US)\" has no key for \"€\", and this desktop lets no "
         "program switch layouts: switch to \"German\" first"},
    };
    for (const auto& refusalCase : cases) {
        Compositor compositor;
        compositor.Use(refusalCase.names, refusalCase.group);
        compositor.TellsGroup(refusalCase.tellsGroup);
        KeycodeKeyboard keyboard(compositor, compositor, Quiet());
        EXPECT_EQ(keyboard.Untypable(refusalCase.text), refusalCase.refusal);
    }
}

TEST_F(KeycodeKeyboardTest, ASwitchedGroupIsSwitchedBackAfterEachCharacter) {
    compositor_.Use(Layout("us,ru"), 1);
    compositor_.Switches(true);
    KeycodeKeyboard keyboard(compositor_, compositor_, Quiet());
    Type(keyboard, U"Ж0E");
    EXPECT_EQ(compositor_.Received(), U"Ж0E");
    // There and back for "E" alone: the active group has the others.
    EXPECT_EQ(compositor_.SwitchesMade(), 2);
    EXPECT_EQ(compositor_.ActiveGroup(), 1U);
}

TEST_F(KeycodeKeyboardTest, ControlAndAltTogetherAreTheThirdLevelAsOnWindows) {
    compositor_.Use(Layout("de"));
    KeycodeKeyboard keyboard(compositor_, compositor_, Quiet());
    const SHORT scan = keyboard.VkKeyScanA('@');
    ASSERT_NE(scan, -1);
    keyboard.keybd_event(VK_CONTROL, 0, 0, 0);
    keyboard.keybd_event(VK_MENU, 0, 0, 0);
    keyboard.keybd_event(static_cast<BYTE>(scan & 0xFF), 0, 0, 0);
    keyboard.keybd_event(static_cast<BYTE>(scan & 0xFF), 0, KEYEVENTF_KEYUP, 0);
    keyboard.keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    keyboard.keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(compositor_.Received(), U"@");
    EXPECT_EQ(compositor_.Held(), 0);
}

TEST_F(KeycodeKeyboardTest, ShiftTheCallerHoldsIsKeptThroughACharacterWhereAsked) {
    // Without the option the stroke's own Shift release ends the keyboard's record of the
    // caller's Shift, which GetKeyState then denies.
    for (const bool keepHeld : {true, false}) {
        SCOPED_TRACE(keepHeld);
        compositor_.Use(Layout("us"));
        KeycodeKeyboard::Options options = Quiet();
        options.keepHeldModifiers = keepHeld;
        {
            KeycodeKeyboard keyboard(compositor_, compositor_, options);
            keyboard.keybd_event(VK_SHIFT, 0, 0, 0);
            Type(keyboard, U"Aa");
            keyboard.keybd_event('B', 0, 0, 0);
            keyboard.keybd_event('B', 0, KEYEVENTF_KEYUP, 0);
            EXPECT_EQ((keyboard.GetKeyState(VK_SHIFT) & 0x8000) != 0, keepHeld);
            keyboard.keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        }
        EXPECT_EQ(compositor_.Received(), U"AAB");
        compositor_ = Compositor();
    }
}

TEST_F(KeycodeKeyboardTest, AfterTheRouteIsLostNothingMoreIsSent) {
    compositor_.Use(Layout("us"));
    KeycodeKeyboard keyboard(compositor_, compositor_, Quiet());
    Type(keyboard, U"ab");
    compositor_.Refuse();
    EXPECT_FALSE(keyboard.TypeCharacter(U'c'));
    EXPECT_EQ(compositor_.Received(), U"ab");
}

}  // namespace
}  // namespace lk
