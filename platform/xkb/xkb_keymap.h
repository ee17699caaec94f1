#pragma once
// A compiled XKB keymap, from wherever it comes: layout names (rules, model, layout, variant,
// options) compiled from the installed xkeyboard-config data, a keymap's text as a Wayland
// compositor hands it out, or an X server's keymap (see platform/x11).

#include <memory>
#include <string>
#include <string_view>

struct xkb_keymap;

namespace lk {

struct XkbKeymapDeleter {
    void operator()(xkb_keymap* keymap) const;
};
using XkbKeymapPtr = std::unique_ptr<xkb_keymap, XkbKeymapDeleter>;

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

}  // namespace lk
