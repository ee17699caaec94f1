#pragma once
// The one keyboard of the Linux routes that press keys by number (XTest, the wlroots virtual
// keyboard, KDE's fake input, GNOME's RemoteDesktop, a uinput device): each character goes on the
// key the user's layout has for it in the active group, with Shift and the third- and fifth-level
// keys as it needs. Caps Lock and the other locked level modifiers are unlocked for the character,
// in the desktop's state where the layout source can (X11, the Wayland virtual keyboard's own
// state) or by their own keys, and locked again after it. A character the active group has no key
// for goes on a lent keycode where the keyboard is given loans (X11, spare keys of the virtual
// keyboard); else it is typed in a group that has it, where the desktop lets us switch there and
// back (LayoutGroups judges). One that cannot be typed exactly is named on the notice stream and
// left out, and without loans a text is refused whole when any of its characters would be
// (Untypable).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/keycode/event_pacing.h"
#include "platform/keycode/held_keys.h"
#include "platform/keycode/key_injector.h"
#include "platform/keycode/keycode_loans.h"
#include "platform/keycode/layout_groups.h"
#include "platform/keycode/layout_source.h"
#include "platform/keycode/lock_keys.h"
#include "platform/notices.h"
#include "platform/xkb/altgr_chord.h"
#include "platform/xkb/keymap_snapshot.h"

namespace lk {

class KeycodeKeyboard : public IKeyboard {
public:
    struct Options {
        // The shortest time between two key events: compositors drop a client whose events come
        // faster than they read them. An X server reads them all; zero there.
        std::chrono::microseconds eventSpacing = EventPacing::kDefaultSpacing;
        // Where characters the active group lacks go; null: another group, or nowhere.
        IKeycodeLoans* loans = nullptr;
        // Where characters and texts that cannot be typed are named; null: nowhere.
        INotices* notices = nullptr;
        // Whether a stroke leaves out the modifier keys the caller already holds, rather than
        // pressing and releasing them again.
        bool keepHeldModifiers = false;
    };

    // `layout`, `keys` and the loans must outlive the keyboard.
    KeycodeKeyboard(ILayoutSource& layout, IKeyInjector& keys, Options options);
    ~KeycodeKeyboard() override;
    KeycodeKeyboard(const KeycodeKeyboard&) = delete;
    KeycodeKeyboard& operator=(const KeycodeKeyboard&) = delete;

    // CTRL and ALT held together reach the third level, as on Windows (AltGrChord).
    void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) override;
    // Pressed: keys this keyboard holds, or where the injector keeps the keys' state, keys down
    // there. Toggled: the lock as the desktop reports it, else as this keyboard's own presses
    // left it.
    SHORT GetKeyState(int vk) override;
    SHORT VkKeyScanA(char ch) override;
    UINT MapVirtualKeyA(UINT code, UINT mapType) override;
    bool TypeCharacter(char32_t character) override;
    std::string Untypable(std::u32string_view characters) override;

private:
    // Reads the layout again when the source has a new keymap or group.
    void Refresh();
    void SendVirtualKey(BYTE vk, BYTE scan, bool down);
    // Keys are XKB keycodes here, the numbering of the keymap.
    void SendKey(unsigned xkbKeycode, bool down);
    void Tap(unsigned xkbKeycode);
    // The group in force, when the source knows it.
    std::optional<unsigned> ActiveGroup() const;
    // The key whose first level is `keysym`, if the layout has one.
    std::optional<unsigned> KeyForKeysym(std::uint32_t keysym) const;
    std::uint32_t Locked() const;
    // Whether the key is down, as the injector or this keyboard keeps it.
    bool Holds(unsigned xkbKeycode);
    // The keys of Caps Lock and Shift Lock that unlock what of `locked` they lock.
    std::vector<unsigned> LockKeysFor(std::uint32_t locked) const;

    ILayoutSource& layout_;
    IKeyInjector& keys_;
    Options options_;
    LayoutState state_;
    KeymapSnapshot snapshot_;
    LayoutGroups groups_;
    HeldKeys held_;
    AltGrChord altGr_;
    LockKeys locks_;
    EventPacing pacing_;
    bool lost_ = false;
};

}  // namespace lk
