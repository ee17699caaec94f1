// The uinput route without the kernel: the device on one end of a socket pair, and on the other
// a model of the compositor that runs its keys through the user's keymap and lights the lock
// LEDs of every keyboard, ours included, as compositors do.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/keycode/keycode_keyboard.h"
#include "platform/uinput/led_layout_source.h"
#include "platform/uinput/uinput_device.h"
#include "platform/xkb/xkb_handles.h"
#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

// Pairs each kernel light code with the name xkbcommon knows that light by. SetLights walks this
// table, so a light missing here would never reach the device.
constexpr std::array<std::pair<unsigned, const char*>, 3> kLights = {{
    {LED_CAPSL, XKB_LED_NAME_CAPS},
    {LED_NUML, XKB_LED_NAME_NUM},
    {LED_SCROLLL, XKB_LED_NAME_SCROLL},
}};

XkbLayoutNames Layout(std::string layout, std::string options = {}) {
    XkbLayoutNames names;
    names.layout = std::move(layout);
    names.options = std::move(options);
    return names;
}

std::shared_ptr<xkb_keymap> Compile(const XkbLayoutNames& names) {
    return CompileKeymap(names);
}

// ORs together one bit per modifier, placed at the index the keymap gives its name: Lock at index
// 1 and Mod2 at index 4 make 2 | 16 = 18. The names must exist in the keymap, because the index
// for an unknown one is XKB_MOD_INVALID, which is no usable shift count.
std::uint32_t Mask(xkb_keymap* keymap, std::initializer_list<const char*> names) {
    std::uint32_t mask = 0;
    for (const char* name : names) {
        mask |= 1U << xkb_keymap_mod_get_index(keymap, name);
    }
    return mask;
}

// A keymap, and the locks as the compositor last told them to our window, if ever.
class FixedLayout final : public ILayoutSource {
public:
    explicit FixedLayout(std::shared_ptr<xkb_keymap> keymap) : keymap_(std::move(keymap)) {}
    LayoutState Current() override {
        return LayoutState{
            .keymap = keymap_, .generation = 1, .group = 0, .lockedModifiers = locked};
    }
    // Public so that a test can change it between two calls of Current. Without a value it means
    // that no locks were told, which differs from 0, all locks off.
    std::optional<std::uint32_t> locked;

private:
    std::shared_ptr<xkb_keymap> keymap_;
};

// Plays the compositor on one socket end: a reader thread feeds arriving keys to an xkb state,
// while the test thread asks for results. mutex_ guards the state, the text and the count that
// both threads use. The descriptor is borrowed, so it must stay open for the object's whole life.
class ModelCompositor final : public ILayoutSource {
public:
    ModelCompositor(int fd, const XkbLayoutNames& names) : fd_(fd), keymap_(Compile(names)) {
        EXPECT_NE(keymap_, nullptr) << names.layout;
        state_.reset(xkb_state_new(keymap_.get()));
        EXPECT_EQ(pipe(stop_), 0);
        // Started last, since Read uses the xkb state and the stop pipe at once.
        reader_ = std::thread([this] { Read(); });
    }
    ~ModelCompositor() override {
        // One byte, the empty literal's terminator, wakes Read from a poll that has no timeout.
        // The join must come before the pipe and the members go away.
        EXPECT_EQ(write(stop_[1], "", 1), 1);
        reader_.join();
        close(stop_[0]);
        close(stop_[1]);
    }
    ModelCompositor(const ModelCompositor&) = delete;
    ModelCompositor& operator=(const ModelCompositor&) = delete;

    // The user's own lock keys, on another keyboard of the seat, after the keys sent so far.
    void UserLocks(std::initializer_list<const char*> names) {
        // Called before taking the lock, because Current takes the same non-recursive mutex
        // itself.
        Current();
        const std::lock_guard<std::mutex> lock(mutex_);
        // Replaces the whole modifier state: the third mask is the locked one, and everything held
        // or latched becomes 0. An empty list therefore releases every lock.
        xkb_state_update_mask(state_.get(), 0, 0, Mask(keymap_.get(), names), 0, 0, 0);
        SetLights();
    }

    // The keymap, and no locks: our window does not have the focus. Like a Wayland round trip,
    // it returns once every key sent so far has been handled.
    LayoutState Current() override {
        for (;;) {
            {
                // Read keeps this mutex from taking an event off the socket until it has handled
                // it. An empty socket seen under the lock therefore means that no key is half
                // done.
                const std::lock_guard<std::mutex> lock(mutex_);
                int unread = 0;
                EXPECT_EQ(ioctl(fd_, FIONREAD, &unread), 0);
                if (unread == 0) {
                    return LayoutState{
                        .keymap = keymap_, .generation = 1, .group = 0, .lockedModifiers = {}};
                }
            }
            // Sleeps outside the lock's scope, so the reader can get in and empty the socket.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    std::u32string Received() {
        Current();
        const std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    std::uint32_t Locked() {
        Current();
        const std::lock_guard<std::mutex> lock(mutex_);
        // Serializes locked modifiers only, so a Shift that is merely held does not show here.
        return xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED);
    }
    // Presses minus releases: 0 once each key pressed has been let go.
    int Held() {
        Current();
        const std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    xkb_keymap* keymap() const { return keymap_.get(); }

private:
    void Read() {
        for (;;) {
            pollfd waits[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            poll(waits, 2, -1);
            // Looked at before the keys, so a stop ends the thread even with events still unread.
            if (waits[1].revents != 0) {
                return;
            }
            const std::lock_guard<std::mutex> lock(mutex_);
            input_event event{};
            // Drains everything waiting. The socket is non-blocking, so read fails once it is
            // empty and the loop ends; a blocking one would hang here with the mutex held.
            while (read(fd_, &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
                if (event.type == EV_KEY) {
                    // XKB keycodes are evdev codes plus 8: KEY_A is 30 here and 38 in the keymap.
                    Key(event.code + 8, event.value != 0);
                }
            }
        }
    }

    void Key(xkb_keycode_t keycode, bool down) {
        if (down) {
            ++held_;
            // Asked before the state is updated, so the character depends on the modifiers in
            // force when the key goes down.
            const char32_t character = xkb_state_key_get_utf32(state_.get(), keycode);
            // Keys without a character give 0, and Return gives 13; neither counts as text.
            if (character >= 0x20) {
                received_ += character;
            }
        } else {
            --held_;
        }
        // The update returns which parts of the state changed, so lights are written only when one
        // did. Releases matter too: xkbcommon takes a lock off when its key comes up.
        if ((xkb_state_update_key(state_.get(), keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP) &
             XKB_STATE_LEDS) != 0) {
            SetLights();
        }
    }

    // Every light on every keyboard, as the compositor's LED update writes them to the kernel.
    void SetLights() {
        for (const auto& [led, name] : kLights) {
            input_event event{};
            event.type = EV_LED;
            event.code = static_cast<__u16>(led);
            // The query gives -1 for a light the keymap lacks; comparing with 0 turns that into
            // off.
            event.value = xkb_state_led_name_is_active(state_.get(), name) > 0 ? 1 : 0;
            EXPECT_EQ(write(fd_, &event, sizeof event), static_cast<ssize_t>(sizeof event));
        }
    }

    int fd_;
    std::shared_ptr<xkb_keymap> keymap_;
    XkbStatePtr state_;
    std::mutex mutex_;
    std::u32string received_;
    int held_ = 0;
    int stop_[2] = {-1, -1};
    std::thread reader_;
};

// Reports success for every control request, because the device here sits on a socket, which knows
// no uinput requests.
class NoControl final : public IUinputControl {
public:
    int Control(int /*fd*/, unsigned long /*request*/, std::uintptr_t /*argument*/) override {
        return 0;
    }
};

class UinputRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SOCK_NONBLOCK applies to both ends, and the model compositor's draining loop depends on
        // it.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends_), 0);
        device_ = UinputDevice::Create(ends_[0], control_, "/dev/uinput",
                                       {.settle = std::chrono::milliseconds{0}});
    }
    void TearDown() override {
        device_.reset();
        // Only this end is closed here, as ends_[0] was handed to the device.
        close(ends_[1]);
    }

    void Type(const std::u32string& text, ILayoutSource& layout) {
        KeycodeKeyboard keyboard(
            layout, *device_, {.eventSpacing = std::chrono::microseconds{0}, .notices = nullptr});
        for (const char32_t character : text) {
            keyboard.TypeCharacter(character);
        }
    }

    int ends_[2] = {-1, -1};
    NoControl control_;
    std::unique_ptr<UinputDevice> device_;
};

TEST_F(UinputRouteTest, TextArrivesExactlyWithTheUsersLocksReadFromTheLights) {
    // With Caps Lock on, a capital E has to be typed without Shift and a small a with it. The
    // German row adds AltGr characters and swapped y and z; on the French layout digits need
    // Shift.
    const struct {
        XkbLayoutNames names;
        std::initializer_list<const char*> locked;
        std::u32string text;
    } cases[] = {
        {Layout("us"), {XKB_MOD_NAME_CAPS}, U"E00401508A3C217F az"},
        {Layout("de"), {XKB_MOD_NAME_CAPS, XKB_MOD_NAME_NUM}, U"E00401508A3C217F zyß€Ü@"},
        {Layout("fr"), {XKB_MOD_NAME_CAPS}, U"E00401508A3C217F aqé"},
        {Layout("us"), {}, U"E00401508A3C217F"},
    };
    for (const auto& layoutCase : cases) {
        SCOPED_TRACE(layoutCase.names.layout);
        ModelCompositor compositor(ends_[1], layoutCase.names);
        // The device outlives each case, so its lights carry over. The last row, with no locks,
        // still writes all three and so clears the Caps light left by the row before.
        compositor.UserLocks(layoutCase.locked);
        // Noted before typing, so that a lock changed on the way and not put back shows up
        // afterwards.
        const std::uint32_t locked = compositor.Locked();
        LedLayoutSource layout(compositor, device_->Leds());
        Type(layoutCase.text, layout);
        EXPECT_EQ(compositor.Received(), layoutCase.text);
        EXPECT_EQ(compositor.Locked(), locked);
        EXPECT_EQ(compositor.Held(), 0);
    }
}

TEST_F(UinputRouteTest, ALockTheUserSetsBetweenTwoTextsReachesTheNextOne) {
    ModelCompositor compositor(ends_[1], Layout("us"));
    LedLayoutSource layout(compositor, device_->Leds());
    KeycodeKeyboard keyboard(layout, *device_,
                             {.eventSpacing = std::chrono::microseconds{0}, .notices = nullptr});
    // Sets no lock, but writes the lights, so the source knows them to be off before the first
    // key.
    compositor.UserLocks({});
    keyboard.TypeCharacter(U'a');
    // The low bit of GetKeyState is the toggle, the high bit whether the key is down.
    EXPECT_EQ(keyboard.GetKeyState(VK_CAPITAL) & 1, 0);
    compositor.UserLocks({XKB_MOD_NAME_CAPS});
    // The same keyboard object types again, so it has to notice the new light by itself: locks
    // remembered from the first text would yield A.
    keyboard.TypeCharacter(U'a');
    EXPECT_EQ(keyboard.GetKeyState(VK_CAPITAL) & 1, 1);
    keyboard.TypeCharacter(U'B');
    EXPECT_EQ(compositor.Received(), U"aaB");
}

TEST(LedLayoutSource, EachLightStandsForTheModifiersTheKeymapShowsOnIt) {
    const auto us = Compile(Layout("us"));
    EXPECT_EQ(ModifiersOfLed(us.get(), XKB_LED_NAME_CAPS), Mask(us.get(), {XKB_MOD_NAME_CAPS}));
    EXPECT_EQ(ModifiersOfLed(us.get(), XKB_LED_NAME_NUM), Mask(us.get(), {XKB_MOD_NAME_NUM}));
    EXPECT_EQ(ModifiersOfLed(us.get(), "No Such Light"), 0U);
}

TEST(LedLayoutSource, LightsOverrideOnlyTheModifiersTheyShow) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
    {
        // The inner block destroys the users of ends[0] before the descriptors are closed.
        const auto keymap = Compile(Layout("us"));
        FixedLayout base(keymap);
        LockLeds leds(ends[0]);
        LedLayoutSource layout(base, leds);
        EXPECT_EQ(layout.Current().lockedModifiers, std::nullopt)
            << "no lights yet, and the compositor told no locks";

        input_event event{};
        event.type = EV_LED;
        event.code = LED_NUML;
        event.value = 1;
        ASSERT_EQ(write(ends[1], &event, sizeof event), static_cast<ssize_t>(sizeof event));
        EXPECT_EQ(layout.Current().lockedModifiers, Mask(keymap.get(), {XKB_MOD_NAME_NUM}));

        // Told while our window had the focus, since changed: Caps Lock is off by its light now,
        // and a lock no light shows stays as told.
        base.locked = Mask(keymap.get(), {XKB_MOD_NAME_CAPS, "Mod5"});
        // Told Lock and Mod5, 2 | 128 = 130, with only the Num light on, the result is 16 | 128 =
        // 144. Caps Lock counts as off although no event ever named its light.
        EXPECT_EQ(layout.Current().lockedModifiers, Mask(keymap.get(), {XKB_MOD_NAME_NUM, "Mod5"}));
    }
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
}  // namespace lk
