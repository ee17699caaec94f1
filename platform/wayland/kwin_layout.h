#pragma once
// The user's layout on KWin as it is now, whichever window has the focus. The keyboard of our own
// (CompositorKeymap) hears the keymap at once, but the active layout and the locked modifiers
// only while a window of ours has the focus. So this asks KWin for them: the lock keys from its
// key state (org_kde_kwin_keystate, granted by the desktop entry as fake input is), the active
// layout of a keymap with several from its keyboard layouts on the session's D-Bus
// (org.kde.keyboard), which Plasma's layout switcher uses too and through which a character
// the active layout lacks is typed in another one and the user's layout put back. What KWin does
// not tell is left as our keyboard knows it.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/wayland/compositor_keymap.h"
#include "platform/wayland/layout_source.h"
#include "platform/wayland/wayland_connection.h"

struct sd_bus;

namespace lk {

class KWinLayout final : public ILayoutSource {
public:
    // `connection` and `keymap` must outlive the layout.
    KWinLayout(WaylandConnection& connection, CompositorKeymap& keymap);
    ~KWinLayout() override;
    KWinLayout(const KWinLayout&) = delete;
    KWinLayout& operator=(const KWinLayout&) = delete;

    LayoutState Current() override;
    bool SelectGroup(unsigned group) override;

    // Called on the connection's thread with its lock held.
    void OnKeyState(std::uint32_t key, std::uint32_t state);

private:
    // KWin's active layout, when the session bus answers.
    std::optional<unsigned> ActiveLayout();

    WaylandConnection& connection_;
    CompositorKeymap& keymap_;
    bool keyState_ = false;
    bool capsLock_ = false;
    bool numLock_ = false;
    sd_bus* bus_ = nullptr;
};

}  // namespace lk
