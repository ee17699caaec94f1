#include "platform/keycode/kde_keyboard_layouts.h"

#include <systemd/sd-bus.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>

#include "platform/keycode/signals_held.h"

namespace lk {
namespace {

// A layout switch is a user's key press away from a character: KWin answers at once or not at
// all.
constexpr std::uint64_t kBusTimeoutUs = 500'000;

}  // namespace

KdeKeyboardLayouts::KdeKeyboardLayouts(ILayoutSource& layout) : layout_(layout) {
    if (sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
    } else {
        sd_bus_set_method_call_timeout(bus_, kBusTimeoutUs);
    }
}

KdeKeyboardLayouts::~KdeKeyboardLayouts() {
    sd_bus_flush_close_unref(bus_);
}

std::optional<unsigned> KdeKeyboardLayouts::ActiveLayout() {
    if (bus_ == nullptr) {
        return std::nullopt;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::uint32_t index = 0;
    const SignalsHeld held;
    const bool answered =
        sd_bus_call_method(bus_, "org.kde.keyboard", "/Layouts", "org.kde.KeyboardLayouts",
                           "getLayout", &error, &reply, "") >= 0 &&
        sd_bus_message_read(reply, "u", &index) > 0;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return answered ? std::optional<unsigned>(index) : std::nullopt;
}

bool KdeKeyboardLayouts::SelectGroup(unsigned group) {
    if (bus_ == nullptr) {
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int switched = 1;
    // KWin answers once its keyboard has the new layout, so the keys sent after the reply are
    // typed in it. It says false for an index it does not have.
    const SignalsHeld held;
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

LayoutState KdeKeyboardLayouts::Current() {
    LayoutState state = layout_.Current();
    if (state.keymap == nullptr || xkb_keymap_num_layouts(state.keymap.get()) <= 1) {
        return state;
    }
    const std::optional<unsigned> active = ActiveLayout();
    if (active.has_value() && *active < xkb_keymap_num_layouts(state.keymap.get())) {
        state.group = *active;
        state.groupKnown = true;
        state.groupSelectable = true;
    }
    return state;
}

}  // namespace lk
