#include "platform/wayland/kwin_layout.h"

#include <systemd/sd-bus.h>
#include <xkbcommon/xkbcommon.h>

#include "keystate-client-protocol.h"

namespace lk {
namespace {

// A layout switch is a user's key press away from a character: KWin answers at once or not at
// all.
constexpr std::uint64_t kBusTimeoutUs = 500'000;

std::uint32_t ModifierMask(xkb_keymap* keymap, const char* name) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0U : 1U << index;
}

void StateChanged(void* data, org_kde_kwin_keystate* /*keyState*/, std::uint32_t key,
                  std::uint32_t state) {
    if (data != nullptr) {
        static_cast<KWinLayout*>(data)->OnKeyState(key, state);
    }
}

const org_kde_kwin_keystate_listener kListener = {
    .stateChanged = StateChanged,
};

}  // namespace

KWinLayout::KWinLayout(WaylandConnection& connection, CompositorKeymap& keymap)
    : connection_(connection), keymap_(keymap) {
    if (sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
    } else {
        sd_bus_set_method_call_timeout(bus_, kBusTimeoutUs);
    }
    const auto lock = connection_.Lock();
    if (connection_.keyState() != nullptr) {
        keyState_ = true;
        org_kde_kwin_keystate_add_listener(connection_.keyState(), &kListener, this);
        org_kde_kwin_keystate_fetchStates(connection_.keyState());
        connection_.Roundtrip();
    }
}

KWinLayout::~KWinLayout() {
    sd_bus_flush_close_unref(bus_);
    if (keyState_) {
        // The key state object is the connection's, and outlives this.
        const auto lock = connection_.Lock();
        org_kde_kwin_keystate_set_user_data(connection_.keyState(), nullptr);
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

std::optional<unsigned> KWinLayout::ActiveLayout() {
    if (bus_ == nullptr) {
        return std::nullopt;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::uint32_t index = 0;
    const bool answered =
        sd_bus_call_method(bus_, "org.kde.keyboard", "/Layouts", "org.kde.KeyboardLayouts",
                           "getLayout", &error, &reply, "") >= 0 &&
        sd_bus_message_read(reply, "u", &index) > 0;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return answered ? std::optional<unsigned>(index) : std::nullopt;
}

bool KWinLayout::SelectGroup(unsigned group) {
    if (bus_ == nullptr) {
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int switched = 1;
    // KWin answers once its keyboard has the new layout, so the keys sent after the reply are
    // typed in it. It says false for an index it does not have.
    const bool answered =
        sd_bus_call_method(bus_, "org.kde.keyboard", "/Layouts", "org.kde.KeyboardLayouts",
                           "setLayout", &error, &reply, "u", group) >= 0;
    if (answered) {
        sd_bus_message_read(reply, "b", &switched);
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return answered && switched != 0;
}

LayoutState KWinLayout::Current() {
    // Its round trip brings the key state events that came before it, too.
    LayoutState state = keymap_.Current();
    if (state.keymap == nullptr) {
        return state;
    }
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(state.keymap.get());
    if (layouts > 1) {
        const std::optional<unsigned> active = ActiveLayout();
        if (active.has_value() && *active < layouts) {
            state.group = *active;
            state.groupKnown = true;
            state.groupSelectable = true;
        }
    }
    if (!keyState_) {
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
