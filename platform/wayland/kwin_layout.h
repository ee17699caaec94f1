#pragma once
// The lock state on KWin as it is now, whichever window has the focus. The keyboard of our own
// (CompositorKeymap) hears the keymap at once, but the locked modifiers only while a window of
// ours has the focus. So this asks KWin for Caps Lock and Num Lock through its key state
// (org_kde_kwin_keystate, granted by the desktop entry as fake input is); the active layout comes
// from KdeKeyboardLayouts around this. What KWin does not tell is left as our keyboard knows it.

#include <cstdint>

#include "platform/keycode/layout_source.h"
#include "platform/wayland/compositor_keymap.h"
#include "platform/wayland/wayland_connection.h"

struct org_kde_kwin_keystate;

namespace lk {

class KWinLayout final : public ILayoutSource {
public:
    // `connection` and `keymap` must outlive the layout.
    KWinLayout(WaylandConnection& connection, CompositorKeymap& keymap);
    ~KWinLayout() override;
    KWinLayout(const KWinLayout&) = delete;
    KWinLayout& operator=(const KWinLayout&) = delete;

    LayoutState Current() override;

    // Called on the connection's thread with its lock held.
    void OnKeyState(std::uint32_t key, std::uint32_t state);

private:
    WaylandConnection& connection_;
    CompositorKeymap& keymap_;
    // Null where KWin does not grant it.
    org_kde_kwin_keystate* keyState_ = nullptr;
    bool capsLock_ = false;
    bool numLock_ = false;
};

}  // namespace lk
