#include "platform/uinput/led_layout_source.h"

#include <linux/input.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>

#include "platform/xkb/xkb_handles.h"

namespace lk {
namespace {

// The kernel's lights by the names XKB keymaps give their indicators; compositors light each
// kernel LED from the indicator of the same name.
struct Light {
    unsigned led;
    const char* name;
};
constexpr std::array<Light, 3> kLights = {{
    {LED_CAPSL, XKB_LED_NAME_CAPS},
    {LED_NUML, XKB_LED_NAME_NUM},
    {LED_SCROLLL, XKB_LED_NAME_SCROLL},
}};

// The eight real modifiers come first in every keymap; the masks compositors send hold only them.
constexpr xkb_mod_index_t kRealModifiers = 8;

}  // namespace

std::uint32_t ModifiersOfLed(xkb_keymap* keymap, const char* ledName) {
    const xkb_led_index_t led = xkb_keymap_led_get_index(keymap, ledName);
    if (led == XKB_LED_INVALID) {
        return 0;
    }
    const XkbStatePtr state(xkb_state_new(keymap));
    if (!state) {
        return 0;
    }
    std::uint32_t modifiers = 0;
    const xkb_mod_index_t count = std::min(xkb_keymap_num_mods(keymap), kRealModifiers);
    for (xkb_mod_index_t index = 0; index < count; ++index) {
        const std::uint32_t bit = 1U << index;
        xkb_state_update_mask(state.get(), 0, 0, bit, 0, 0, 0);
        if (xkb_state_led_index_is_active(state.get(), led) > 0) {
            modifiers |= bit;
        }
    }
    return modifiers;
}

LedLayoutSource::LedLayoutSource(ILayoutSource& layout, ILockLights& leds)
    : layout_(layout), leds_(leds) {}

LayoutState LedLayoutSource::Current() {
    LayoutState state = layout_.Current();
    const std::optional<std::uint32_t> lit = leds_.Lit();
    if (state.keymap == nullptr || !lit) {
        return state;
    }
    // Holding keymap_ as a shared pointer keeps the old keymap alive, so a new one cannot reuse
    // its address and pass for it.
    if (state.keymap != keymap_ || state.generation != generation_) {
        for (std::size_t i = 0; i < kLights.size(); ++i) {
            modifiers_[i] = ModifiersOfLed(state.keymap.get(), kLights[i].name);
        }
        keymap_ = state.keymap;
        generation_ = state.generation;
    }
    std::uint32_t shown = 0;
    std::uint32_t locked = 0;
    for (std::size_t i = 0; i < kLights.size(); ++i) {
        shown |= modifiers_[i];
        if ((*lit & (1U << kLights[i].led)) != 0) {
            locked |= modifiers_[i];
        }
    }
    // With Lock 0x2 and Mod2 0x10 on lights, shown is 0x12. If the source says 0x3 and only Num
    // Lock is lit, the result is (0x3 & ~0x12) | 0x10 = 0x11: the locked Shift stays, Lock goes.
    state.lockedModifiers = (state.lockedModifiers.value_or(0) & ~shown) | locked;
    return state;
}

}  // namespace lk
