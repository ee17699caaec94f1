#pragma once
// The user's layout with the lock state read from the lock lights. The compositor tells the
// locked modifiers only to the client that has the keyboard focus, which our bar window seldom
// has; the lights it sets on every keyboard (a uinput one of ours, the machine's own) follow the
// same state at all times. Each light stands for the modifiers whose lock the keymap shows on it
// (Caps Lock: Lock; Num Lock: the modifier NumLock is bound to, Mod2 in the usual keymaps);
// modifiers no light shows keep the state the layout source knows.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/keycode/layout_source.h"
#include "platform/uinput/lock_lights.h"

namespace lk {

// The modifiers whose lock lights the indicator `ledName` (XKB_LED_NAME_CAPS, ...) in `keymap`,
// by the keymap's own indicator rules; 0 when no modifier lights it.
std::uint32_t ModifiersOfLed(xkb_keymap* keymap, const char* ledName);

class LedLayoutSource final : public ILayoutSource {
public:
    // Both must outlive the source.
    LedLayoutSource(ILayoutSource& layout, ILockLights& leds);

    LayoutState Current() override;

private:
    ILayoutSource& layout_;
    ILockLights& leds_;
    // The modifiers of each light, for the keymap of `generation_`.
    std::shared_ptr<xkb_keymap> keymap_;
    std::uint64_t generation_ = 0;
    std::array<std::uint32_t, 3> modifiers_{};
};

}  // namespace lk
