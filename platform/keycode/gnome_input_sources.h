#pragma once
// The active group on GNOME, where the compositor tells it only to the window with the focus:
// GNOME's shell keeps the user's input sources in its settings (org.gnome.desktop.input-sources:
// `sources`, and `mru-sources`, whose first entry is the one in use) and gives mutter a keymap
// with a group for each. The source in use is found among the keymap's groups by what its keys
// type, so the order the shell gave them in does not matter. The settings are read afresh for
// every state, so a switch the user makes while larkspur runs counts for the next text.

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/keycode/layout_source.h"

struct xkb_keymap;

namespace lk {

// The group of `keymap` that types as the layout `layout` (an input source's id: "us",
// "de+nodeadkeys") does on every key; nothing when none does or the layout is unknown.
std::optional<unsigned> GroupOfLayout(xkb_keymap* keymap, const std::string& layout);

class GnomeInputSources final : public ILayoutSource {
public:
    // Null where GNOME's settings schema is not installed. `layout` must outlive the source.
    static std::unique_ptr<GnomeInputSources> Create(ILayoutSource& layout);
    ~GnomeInputSources() override;
    GnomeInputSources(const GnomeInputSources&) = delete;
    GnomeInputSources& operator=(const GnomeInputSources&) = delete;

    LayoutState Current() override;

private:
    GnomeInputSources(ILayoutSource& layout, GSettings* settings)
        : layout_(layout), settings_(settings) {}
    // The source in use: its type ("xkb", "ibus") and id; nothing when the user has none set.
    std::optional<std::pair<std::string, std::string>> SourceInUse() const;

    ILayoutSource& layout_;
    GSettings* settings_;
    // The group last found, for the keymap and source it was found for.
    std::uint64_t generation_ = 0;
    std::shared_ptr<xkb_keymap> keymap_;
    std::string source_;
    std::optional<unsigned> group_;
};

}  // namespace lk
