#pragma once
// The user's layout on KWin with the lock keys as they are now: KWin's key state
// (org_kde_kwin_keystate) tells Caps Lock and Num Lock whichever window has the focus, where the
// keyboard of our own (CompositorKeymap) hears the locked modifiers only while a window of ours
// has it. Granted like fake input, by the desktop entry.

#include <cstdint>
#include <memory>

#include "platform/wayland/compositor_keymap.h"
#include "platform/wayland/layout_source.h"
#include "platform/wayland/wayland_connection.h"

namespace lk {

class KeyStateLayout final : public ILayoutSource {
public:
    // Null when the compositor offers no key state. `connection` and `keymap` must outlive it.
    static std::unique_ptr<KeyStateLayout> Create(WaylandConnection& connection,
                                                  CompositorKeymap& keymap);
    KeyStateLayout(const KeyStateLayout&) = delete;
    KeyStateLayout& operator=(const KeyStateLayout&) = delete;
    ~KeyStateLayout() override;

    LayoutState Current() override;

    // Called on the connection's thread with its lock held.
    void OnState(std::uint32_t key, std::uint32_t state);

private:
    KeyStateLayout(WaylandConnection& connection, CompositorKeymap& keymap)
        : connection_(connection), keymap_(keymap) {}

    WaylandConnection& connection_;
    CompositorKeymap& keymap_;
    bool capsLock_ = false;
    bool numLock_ = false;
};

}  // namespace lk
