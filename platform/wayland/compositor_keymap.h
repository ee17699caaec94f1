#pragma once
// The user's layout as the compositor tells it to a keyboard client of the seat: the keymap
// (wl_keyboard.keymap), sent at once and again whenever the user switches layouts, and the active
// group and locked modifiers (wl_keyboard.modifiers), which compositors send only to the client
// that has the focus: the group counts as known only while a window of ours has the focus (or
// the keymap has a single group), since the user may switch layouts in any other window.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/keycode/layout_source.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/xkb/xkb_keymap.h"

struct wl_keyboard;

namespace lk {

class CompositorKeymap final : public ILayoutSource {
public:
    // Null when the seat has no keyboard or the compositor sends no keymap. `connection` must
    // outlive the keymap and read events on its own thread (StartReading) once this returns.
    static std::unique_ptr<CompositorKeymap> Create(WaylandConnection& connection);
    ~CompositorKeymap() override;
    CompositorKeymap(const CompositorKeymap&) = delete;
    CompositorKeymap& operator=(const CompositorKeymap&) = delete;

    // Asks the compositor first, so that a layout switch made just before is already seen.
    LayoutState Current() override;

    // Called on the connection's thread with its lock held.
    void OnKeymap(XkbKeymapPtr keymap);
    void OnModifiers(unsigned group, std::uint32_t locked);
    void OnFocus(bool focused);

private:
    CompositorKeymap(WaylandConnection& connection, wl_keyboard* keyboard);

    WaylandConnection& connection_;
    wl_keyboard* keyboard_;
    std::shared_ptr<xkb_keymap> keymap_;
    std::uint64_t generation_ = 0;
    unsigned group_ = 0;
    bool focused_ = false;
    std::optional<std::uint32_t> locked_;
};

}  // namespace lk
