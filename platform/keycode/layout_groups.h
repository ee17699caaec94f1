#pragma once
// Every group of the user's keymap as a typist of characters sees it, and the one judgement the
// keycode routes share: in which group, if any, a character can be typed exactly. Those routes
// press the compositor's own keys, so a key types what the group in force puts on it; a
// character goes out in the active group, or in another one where the route can switch to it
// and back, and with no active group known only on a key that types it the same in every group.
// Whatever else would come out as another character or as nothing, so it is refused.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xkb/layout_keys.h"

struct xkb_keymap;

namespace lk {

class LayoutGroups {
public:
    LayoutGroups() = default;
    explicit LayoutGroups(xkb_keymap* keymap);

    // The group to type `character` in: `active` where it has a key for it; else, when
    // `canSwitch`, the first group that has; with no active group known, any group, where all of
    // them type it with the same keys. Nothing when it cannot be typed exactly.
    std::optional<unsigned> GroupFor(char32_t character, std::optional<unsigned> active,
                                     bool canSwitch) const;
    // Why the characters GroupFor refused cannot be typed, and what the user can do about it.
    std::string Refusal(std::u32string_view refused, std::optional<unsigned> active,
                        bool canSwitch) const;

    // Adds the keys of `group` of `keymap`, the keymap this was made of, where the keymap has
    // fewer groups: an X server keeps a locked group that a keymap loaded since may lack, and
    // XKB wraps it around key by key.
    void Reach(xkb_keymap* keymap, unsigned group);
    // The keys of `group`; an empty table for a group the keymap does not have and was not
    // reached.
    const LayoutKeys& Keys(unsigned group) const;
    std::size_t Count() const { return groups_.size(); }

private:
    bool SameInEveryGroup(char32_t character) const;

    std::vector<LayoutKeys> groups_;
    std::map<unsigned, LayoutKeys> beyond_;
    // As xkeyboard-config names them: "English (US)", "Russian".
    std::vector<std::string> names_;
};

// The character in UTF-8, as notices and the bar window show it.
std::string Utf8(char32_t character);

}  // namespace lk
