#include "platform/wayland/kwin_layout.h"

#include <xkbcommon/xkbcommon.h>

#include "keystate-client-protocol.h"
#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

void StateChanged(void* data, org_kde_kwin_keystate* /*keyState*/, std::uint32_t key,
                  std::uint32_t state) {
    static_cast<KWinLayout*>(data)->OnKeyState(key, state);
}

const org_kde_kwin_keystate_listener kListener = {
    .stateChanged = StateChanged,
};

}  // namespace

KWinLayout::KWinLayout(WaylandConnection& connection, CompositorKeymap& keymap)
    : connection_(connection), keymap_(keymap) {
    const auto lock = connection_.Lock();
    keyState_ = connection_.Bind<org_kde_kwin_keystate>(org_kde_kwin_keystate_interface, 1, 1);
    if (keyState_ != nullptr) {
        org_kde_kwin_keystate_add_listener(keyState_, &kListener, this);
        org_kde_kwin_keystate_fetchStates(keyState_);
        connection_.Roundtrip();
    }
}

KWinLayout::~KWinLayout() {
    if (keyState_ != nullptr) {
        // Under the lock: the connection's thread may be dispatching its events to this.
        const auto lock = connection_.Lock();
        org_kde_kwin_keystate_destroy(keyState_);
    }
}

void KWinLayout::OnKeyState(std::uint32_t key, std::uint32_t state) {
    // A latched lock key is not locked yet: it unlocks by itself after the next key.
    const bool locked = state == ORG_KDE_KWIN_KEYSTATE_STATE_LOCKED;
    if (key == ORG_KDE_KWIN_KEYSTATE_KEY_CAPSLOCK) {
        capsLock_ = locked;
    } else if (key == ORG_KDE_KWIN_KEYSTATE_KEY_NUMLOCK) {
        numLock_ = locked;
    }
}

LayoutState KWinLayout::Current() {
    // Its round trip brings the key state events that came before it, too.
    LayoutState state = keymap_.Current();
    if (state.keymap == nullptr || keyState_ == nullptr) {
        return state;
    }
    const std::uint32_t caps = ModifierMask(state.keymap.get(), XKB_MOD_NAME_CAPS);
    const std::uint32_t num = ModifierMask(state.keymap.get(), XKB_MOD_NAME_NUM);
    const auto lock = connection_.Lock();
    // The other locked modifiers (a locked Shift or level five) are known only to our keyboard,
    // and only while it has the focus.
    std::uint32_t locked = state.lockedModifiers.value_or(0U) & ~(caps | num);
    locked |= (capsLock_ ? caps : 0U) | (numLock_ ? num : 0U);
    state.lockedModifiers = locked;
    return state;
}

}  // namespace lk
