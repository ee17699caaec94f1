#pragma once
// A compiled XKB keymap, from wherever it comes: layout names (rules, model, layout, variant,
// options) compiled from the installed xkeyboard-config data, a keymap's text as a Wayland
// compositor hands it out, or an X server's keymap (see platform/x11).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xkb/xkb_handles.h"

namespace lk {

// XKB keycodes are evdev codes moved up by 8, a leftover of X11's reserved codes.
inline constexpr unsigned kEvdevOffset = 8;

// The names setxkbmap takes; empty fields take the data's defaults ("evdev", "pc105", "us").
struct XkbLayoutNames {
    std::string layout;
    std::string variant;
    std::string options;
    std::string model;
    std::string rules;
};

// Null when the names name no layout the installed data has.
XkbKeymapPtr CompileKeymap(const XkbLayoutNames& names);
// Null when the text is no keymap.
XkbKeymapPtr KeymapFromText(std::string_view text);

// The bit of the modifier called `name` (XKB_MOD_NAME_CAPS, ...) in the keymap's masks; 0 when the
// keymap has no such modifier or there is no keymap.
std::uint32_t ModifierMask(xkb_keymap* keymap, const char* name);

}  // namespace lk
