#pragma once
// The keyboard on a wlroots compositor (sway, Hyprland, labwc, river, Wayfire): the one keycode
// keyboard, on one virtual keyboard of the seat for the program's life (VirtualKeyboardInjector)
// that carries a keymap of its own (VirtualLayoutSource): US keys, and spare keys for the
// characters no US key types. Shift the caller holds stays held for a character.

#include <chrono>
#include <memory>
#include <optional>

#include "platform/keyboard.h"
#include "platform/keycode/event_pacing.h"
#include "platform/keycode/keycode_keyboard.h"
#include "platform/notices.h"
#include "platform/wayland/virtual_keyboard_injector.h"
#include "platform/wayland/virtual_keymap.h"
#include "platform/wayland/virtual_layout_source.h"
#include "platform/wayland/wayland_connection.h"

struct zwp_virtual_keyboard_v1;

namespace lk {

class VirtualKeyboard final : public IKeyboard {
public:
    struct Pacing {
        // The shortest time between two events.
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

    // Every use of the keyboard's objects holds the connection's lock.
    WaylandConnection& connection_;
    VirtualKeymap keymap_;
    VirtualKeyboardInjector injector_;
    VirtualLayoutSource layout_;
    // Goes first, under the lock, releasing what it still holds.
    std::optional<KeycodeKeyboard> keyboard_;
};

}  // namespace lk
