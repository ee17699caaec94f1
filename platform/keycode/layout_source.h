#pragma once
// The user's layout as the compositor applies it to injected keys: the keymap, its active group
// and the locked modifiers. The keycode routes type a character with the key the layout has for
// it, so they ask this before each character; the first key after a layout switch already uses
// the new layout.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/xkb/layout_keys.h"

struct xkb_keymap;

namespace lk {

struct LayoutState {
    // Shared, so that a keymap the compositor replaces stays usable by whoever still has it.
    std::shared_ptr<xkb_keymap> keymap;
    // Counts up whenever the keymap is replaced.
    std::uint64_t generation = 0;
    unsigned group = 0;
    // Whether `group` is the one in force: a compositor tells it only to the window with the
    // focus, so without a desktop service that tells it, `group` is merely the last one heard.
    bool groupKnown = true;
    // Whether SelectGroup can switch the compositor to another group.
    bool groupSelectable = false;
    // XKB modifier mask of the locked modifiers (Caps Lock, Num Lock, ...); nothing when the
    // source cannot know them.
    std::optional<std::uint32_t> lockedModifiers;
};

class ILayoutSource {
public:
    virtual ~ILayoutSource() = default;
    // The state now; keymap null while none is known yet.
    virtual LayoutState Current() = 0;
    // Makes `group` the one in force for the keys that follow, as the user's layout switcher
    // does; false when the desktop did not. Only where Current says the group is selectable.
    virtual bool SelectGroup(unsigned /*group*/) { return false; }
    // Locks (`locked`) or unlocks the modifiers of `mask` in the desktop's own state; false where
    // the desktop lets no program do that, and the keyboard presses the locks' keys instead.
    virtual bool LockModifiers(std::uint32_t /*mask*/, bool /*locked*/) { return false; }
    // Whether the indicator of lock key `vk` is lit, where the desktop shows it; nothing where
    // it does not, and the keyboard counts its own presses of the lock instead.
    virtual std::optional<bool> LockLit(int /*vk*/) { return std::nullopt; }
    // The stroke for `character` where the source placed the characters on its keys itself;
    // nothing where the keyboard takes the first stroke the layout has for it.
    virtual std::optional<CharacterStroke> StrokeOf(char32_t /*character*/) { return std::nullopt; }
};

}  // namespace lk
