#pragma once
// The keyboard on a wlroots compositor (sway, Hyprland, labwc, river, Wayfire): one virtual
// keyboard on the seat for the program's life, carrying a keymap of its own (VirtualKeymap).
//
// Compositors replace the keymap of every keyboard on the seat, virtual ones too, when the user
// switches layouts, so the keymap goes up again before each text: whenever keys follow a pause
// with none held. A virtual keyboard's keys do not move its modifiers in the compositor: the
// keyboard keeps its own XKB state and sends the modifiers whenever a key changes them, as a
// real keyboard's driver would. Events are spaced at least EventSpacing apart, since a
// compositor drops a client that cannot read them as fast as they come.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/keyboard.h"
#include "platform/keycode/event_pacing.h"
#include "platform/keycode/held_keys.h"
#include "platform/keycode/lock_keys.h"
#include "platform/notices.h"
#include "platform/wayland/virtual_keymap.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/xkb/xkb_handles.h"

struct zwp_virtual_keyboard_v1;

namespace lk {

class VirtualKeyboard final : public IKeyboard {
public:
    struct Pacing {
        // The shortest time between two key events.
        std::chrono::microseconds eventSpacing = EventPacing::kDefaultSpacing;
        // Keys after a pause this long, with none held, start a new text.
        std::chrono::milliseconds textGap{50};
    };

    // Null when the compositor offers no virtual keyboards or no seat. `connection` must outlive
    // the keyboard, and so must `notices`, which hears of the loss of the connection. Throws
    // std::runtime_error when the keymap cannot be made.
    static std::unique_ptr<VirtualKeyboard> Create(WaylandConnection& connection, Pacing pacing,
                                                   INotices& notices);
    ~VirtualKeyboard() override;
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) override;
    // Pressed: keys this keyboard holds. Toggled: the lock keys as this keyboard's own presses
    // left them, which is the state its keys are typed in.
    SHORT GetKeyState(int vk) override;
    // The US layout: it is this keyboard's keymap, whatever the user's layout.
    SHORT VkKeyScanA(char ch) override;
    UINT MapVirtualKeyA(UINT code, UINT mapType) override;

    // From its US key, or from a spare key that the keymap gains for it.
    bool TypeCharacter(char32_t character) override;

private:
    VirtualKeyboard(WaylandConnection& connection, zwp_virtual_keyboard_v1* keyboard, Pacing pacing,
                    INotices& notices);
    // Uploads the keymap and puts the lock state back, which a new keymap resets.
    void UploadKeymap();
    // Uploads again when this key starts a new text.
    void BeforeKey();
    void SendKey(EvdevCode code, bool down);
    void Tap(const CharacterKey& key);
    // Tells the compositor the modifiers as the keyboard's own state has them.
    void SendModifiers();
    // Locks exactly the modifiers of `mask`, leaving the depressed and latched ones.
    void SetLocked(std::uint32_t mask);
    std::uint32_t Locked() const;
    // Waits until the next event may go, and returns whether the connection still stands.
    bool Pace();
    void ReportLost();

    WaylandConnection& connection_;
    zwp_virtual_keyboard_v1* keyboard_;
    std::chrono::milliseconds textGap_;
    EventPacing pacing_;
    INotices& notices_;
    VirtualKeymap keymap_;
    XkbContextPtr context_;
    XkbKeymapPtr xkbKeymap_;
    XkbStatePtr state_;
    HeldKeys held_;
    // The locked modifiers are the keyboard's own XKB state's; Scroll Lock is counted here.
    LockKeys locks_;
    bool lost_ = false;
};

}  // namespace lk
