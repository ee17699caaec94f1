#include "platform/keycode/layout_groups.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace lk {
namespace {

std::string Quoted(const std::string& text) {
    std::string quoted;
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

// The characters as the user reads them in a sentence: "E", "A", "C".
std::string Listed(std::u32string_view characters) {
    std::string text;
    for (const char32_t character : characters) {
        if (!text.empty()) {
            text += ", ";
        }
        text.append(Quoted(Utf8(character)));
    }
    return text;
}

bool AllAscii(std::u32string_view characters) {
    return std::all_of(characters.begin(), characters.end(),
                       [](char32_t character) { return character < 0x80; });
}

}  // namespace

std::string Utf8(char32_t character) {
    std::string text;
    const auto add = [&text](unsigned value) { text.push_back(static_cast<char>(value)); };
    if (character < 0x80) {
        add(character);
    } else if (character < 0x800) {
        add(0xC0 | (character >> 6));
        add(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        add(0xE0 | (character >> 12));
        add(0x80 | ((character >> 6) & 0x3F));
        add(0x80 | (character & 0x3F));
    } else {
        add(0xF0 | (character >> 18));
        add(0x80 | ((character >> 12) & 0x3F));
        add(0x80 | ((character >> 6) & 0x3F));
        add(0x80 | (character & 0x3F));
    }
    return text;
}

LayoutGroups::LayoutGroups(xkb_keymap* keymap) {
    const xkb_layout_index_t count = keymap == nullptr ? 0 : xkb_keymap_num_layouts(keymap);
    for (xkb_layout_index_t group = 0; group < count; ++group) {
        groups_.emplace_back(keymap, group);
        const char* name = xkb_keymap_layout_get_name(keymap, group);
        names_.emplace_back(name != nullptr ? name : "layout " + std::to_string(group + 1));
    }
}

void LayoutGroups::Reach(xkb_keymap* keymap, unsigned group) {
    if (group >= groups_.size() && beyond_.count(group) == 0) {
        beyond_.emplace(group, LayoutKeys(keymap, group));
    }
}

const LayoutKeys& LayoutGroups::Keys(unsigned group) const {
    static const LayoutKeys kNone;
    if (group < groups_.size()) {
        return groups_[group];
    }
    const auto reached = beyond_.find(group);
    return reached != beyond_.end() ? reached->second : kNone;
}

bool LayoutGroups::SameInEveryGroup(char32_t character) const {
    const auto first = Keys(0).Find(character);
    if (!first) {
        return false;
    }
    // The same key and level, reached through the same modifier keys.
    return std::all_of(groups_.begin(), groups_.end(), [&](const LayoutKeys& keys) {
        return keys.Find(character) == first && keys.ShiftKeycode() == Keys(0).ShiftKeycode() &&
               (!first->level3 || keys.Level3Keycode() == Keys(0).Level3Keycode()) &&
               (!first->level5 || keys.Level5Keycode() == Keys(0).Level5Keycode());
    });
}

std::optional<unsigned> LayoutGroups::GroupFor(char32_t character, std::optional<unsigned> active,
                                               bool canSwitch) const {
    if (groups_.empty()) {
        return std::nullopt;
    }
    if (!active) {
        // Without the group in force, there is none to switch back to either.
        return SameInEveryGroup(character) ? std::optional<unsigned>(0) : std::nullopt;
    }
    if (Keys(*active).Find(character)) {
        return active;
    }
    if (canSwitch) {
        for (unsigned group = 0; group < groups_.size(); ++group) {
            if (groups_[group].Find(character)) {
                return group;
            }
        }
    }
    return std::nullopt;
}

std::string LayoutGroups::Refusal(std::u32string_view refused, std::optional<unsigned> active,
                                  bool canSwitch) const {
    const std::string listed = Listed(refused);
    const bool latin = AllAscii(refused);
    if (!active && groups_.size() > 1) {
        return "the desktop does not tell which keyboard layout is active, and its layouts put " +
               listed + " on different keys: keep one layout, or use a desktop that tells it";
    }
    const auto hasAll = [&](const LayoutKeys& keys) {
        return std::all_of(refused.begin(), refused.end(),
                           [&](char32_t character) { return keys.Find(character).has_value(); });
    };
    const auto other = std::find_if(groups_.begin(), groups_.end(),
                                    [&](const LayoutKeys& keys) { return hasAll(keys); });
    const std::string layout =
        active && *active < names_.size() ? Quoted(names_[*active]) : "the keyboard layout";
    if (other != groups_.end() && !canSwitch) {
        const std::string name = Quoted(names_[static_cast<std::size_t>(other - groups_.begin())]);
        return "the active layout " + layout + " has no key for " + listed + ", and this desktop " +
               "lets no program switch layouts: switch to " +
               (latin ? "a Latin layout (" + name + ")" : name) + " first";
    }
    return (groups_.size() > 1 ? "no layout of the keyboard has a key for "
                               : layout + " has no key for ") +
           listed + ": " + (latin ? "add the us layout" : "add a layout that has them");
}

}  // namespace lk
