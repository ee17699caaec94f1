#include "platform/xkb/layout_keys.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>

#include "platform/xkb/keysym_unicode.h"
#include "platform/xkb/xkb_handles.h"
#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

// X11 and the Linux input layer number keys from 8 to 255.
constexpr xkb_keycode_t kFirstKeycode = 8;
constexpr xkb_keycode_t kLastKeycode = 255;

XkbStatePtr GroupState(xkb_keymap* keymap, unsigned group) {
    XkbStatePtr state(xkb_state_new(keymap));
    if (state) {
        xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, group);
    }
    return state;
}

// The modifiers pressing the key sets in this group: a keysym alone sets none when no modifier
// is bound to it.
xkb_mod_mask_t ModifiersOf(xkb_keymap* keymap, unsigned group, xkb_keycode_t keycode) {
    const XkbStatePtr state = GroupState(keymap, group);
    if (!state) {
        return 0;
    }
    xkb_state_update_key(state.get(), keycode, XKB_KEY_DOWN);
    return xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED);
}

}  // namespace

LayoutKeys::LayoutKeys(xkb_keymap* keymap, unsigned group) : group_(group) {
    const XkbStatePtr base = GroupState(keymap, group);
    if (!base) {
        return;
    }
    const xkb_keycode_t first = std::max(kFirstKeycode, xkb_keymap_min_keycode(keymap));
    const xkb_keycode_t last = std::min(kLastKeycode, xkb_keymap_max_keycode(keymap));
    for (xkb_keycode_t keycode = kFirstKeycode; keycode <= kLastKeycode; ++keycode) {
        if (keycode < first || keycode > last ||
            xkb_keymap_num_layouts_for_key(keymap, keycode) == 0) {
            // Keycode 8, the lowest X allows, is taken for no key by some clients.
            if (keycode != kFirstKeycode) {
                spare_.push_back(keycode);
            }
            continue;
        }
        const xkb_keysym_t keysym = xkb_state_key_get_one_sym(base.get(), keycode);
        auto* slot = keysym == XKB_KEY_Shift_L || keysym == XKB_KEY_Shift_R ? &shift_
                     : keysym == XKB_KEY_ISO_Level3_Shift                   ? &level3_
                     : keysym == XKB_KEY_ISO_Level5_Shift                   ? &level5_
                                                                            : nullptr;
        if (slot == nullptr || *slot) {
            continue;
        }
        if (const xkb_mod_mask_t modifiers = ModifiersOf(keymap, group, keycode)) {
            *slot = keycode;
            levelModifiers_ |= modifiers;
        }
    }
    levelModifiers_ |=
        ModifierMask(keymap, XKB_MOD_NAME_SHIFT) | ModifierMask(keymap, XKB_MOD_NAME_CAPS);

    // Every combination of the modifier keys there are, fewest first; in each, every key.
    for (unsigned combination = 0; combination < 8; ++combination) {
        const CharacterStroke modifiers{0, (combination & 1U) != 0, (combination & 2U) != 0,
                                        (combination & 4U) != 0};
        if ((modifiers.shift && !shift_) || (modifiers.level3 && !level3_) ||
            (modifiers.level5 && !level5_)) {
            continue;
        }
        const XkbStatePtr state = GroupState(keymap, group);
        if (modifiers.level3) {
            xkb_state_update_key(state.get(), *level3_, XKB_KEY_DOWN);
        }
        if (modifiers.level5) {
            xkb_state_update_key(state.get(), *level5_, XKB_KEY_DOWN);
        }
        if (modifiers.shift) {
            xkb_state_update_key(state.get(), *shift_, XKB_KEY_DOWN);
        }
        for (xkb_keycode_t keycode = first; keycode <= last; ++keycode) {
            const auto character = KeysymToUnicode(xkb_state_key_get_one_sym(state.get(), keycode));
            if (character) {
                CharacterStroke stroke = modifiers;
                stroke.keycode = keycode;
                strokes_.try_emplace(*character, stroke);
            }
        }
    }
}

std::optional<CharacterStroke> LayoutKeys::Find(char32_t character) const {
    const auto found = strokes_.find(character);
    if (found == strokes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace lk
