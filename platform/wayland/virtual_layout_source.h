#pragma once
// The layout of the virtual keyboard: its own keymap (VirtualKeymap), US keys in their US places
// plus the spare keys it gains, and its own lock state. Whatever the user's layout and locks,
// this is what its keys type. A character no US key types gets a spare key, and the keymap goes
// up again with it before anything is unlocked for the character. Caps Lock alone would change
// what a key of this keymap types, and it is lifted in the keyboard's own state.

#include <cstdint>
#include <optional>

#include "platform/keycode/keycode_loans.h"
#include "platform/keycode/layout_source.h"
#include "platform/wayland/virtual_keyboard_injector.h"
#include "platform/wayland/virtual_keymap.h"

namespace lk {

class VirtualLayoutSource final : public ILayoutSource, public IKeycodeLoans {
public:
    // `keymap` and `injector` must outlive the source; `injector` uploads `keymap`.
    VirtualLayoutSource(VirtualKeymap& keymap, VirtualKeyboardInjector& injector)
        : keymap_(keymap), injector_(injector) {}

    LayoutState Current() override;
    bool LockModifiers(std::uint32_t mask, bool locked) override;
    // Caps Lock and Num Lock from the keyboard's own state.
    std::optional<bool> LockLit(int vk) override;
    // The US key, not a keypad key that types the same character.
    std::optional<CharacterStroke> StrokeOf(char32_t character) override;

    bool Lent(unsigned keycode) const override;
    bool Prepare(char32_t character) override;
    bool Type(char32_t character, const LayoutKeys& keys) override;

private:
    VirtualKeymap& keymap_;
    VirtualKeyboardInjector& injector_;
};

}  // namespace lk
