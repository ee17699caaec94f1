/*
 * Keeps a compiled xkbcommon keymap in step with the X server. The constructor subscribes to
 * keyboard, map and group notifications; Current() then drains the queue, drops the stored keymap
 * when a notification concerns more than lent keycodes, and compiles a new one if none is held.
 * The generation number rises with each successful read, so a caller can tell a new keymap from
 * the one it saw before. Group and locked modifiers are not stored but taken from the state reply
 * of the same call.
 */
#include "platform/x11/xkb_layout_source.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon-x11.h>

#include "platform/win_types.h"
#include "platform/xkb/xkb_handles.h"

namespace lk {
namespace {

// Whether every key range a map notification names lies on keycodes ever lent.
bool OnlyTouches(const XkbMapNotifyEvent& event, const IKeycodeLoans& loans) {
    // Key types are shared between keys, so a change to them can't be pinned to lent keycodes and
    // counts as a change of the layout.
    if ((event.changed & XkbKeyTypesMask) != 0 && event.num_types != 0) {
        return false;
    }
    // A range with a count of 0 passes; first 200 with count 2 checks keycodes 200 and 201, and
    // one that was never lent fails the whole event.
    const auto within = [&loans](int first, int count) {
        for (int keycode = first; keycode < first + count; ++keycode) {
            if (!loans.Lent(static_cast<unsigned>(keycode))) {
                return false;
            }
        }
        return true;
    };
    return within(event.first_key_sym, event.num_key_syms) &&
           within(event.first_key_act, event.num_key_acts) &&
           within(event.first_key_behavior, event.num_key_behaviors) &&
           within(event.first_key_explicit, event.num_key_explicit) &&
           within(event.first_modmap_key, event.num_modmap_keys) &&
           within(event.first_vmodmap_key, event.num_vmodmap_keys);
}

}  // namespace

XkbLayoutSource::XkbLayoutSource(XConnection& connection, int xkbEventBase, int deviceId,
                                 const IKeycodeLoans& loans)
    : connection_(connection),
      display_(connection.display()),
      xkbEventBase_(xkbEventBase),
      deviceId_(deviceId),
      loans_(loans) {
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    // Group changes are the only state details asked for; Current() takes them off the queue
    // without acting on them, since it reads the group itself.
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                          XkbGroupStateMask);
}

LayoutState XkbLayoutSource::Current() {
    // The state's reply comes after every notification the server sent before it, so a layout
    // switched by another client just now is among the events taken below.
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    // XNextEvent blocks on an empty queue, so it is called only while XPending reports events.
    while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        // XKB sends all its events under one event type and tells them apart by xkb_type, so the
        // casts below are valid only after this check.
        if (event.type != xkbEventBase_) {
            continue;
        }
        const auto& any = reinterpret_cast<const XkbAnyEvent&>(event);
        if (any.xkb_type == XkbMapNotify &&
            OnlyTouches(reinterpret_cast<const XkbMapNotifyEvent&>(event), loans_)) {
            continue;
        }
        if (any.xkb_type == XkbMapNotify || any.xkb_type == XkbNewKeyboardNotify) {
            // This drops only our reference: a LayoutState handed out earlier keeps its keymap.
            // Several changes in one queue lead to a single read below.
            keymap_.reset();
        }
    }
    if (!keymap_) {
        const XkbContextPtr context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (context) {
            // The keymap holds its own reference to the context, so the local handle may go at the
            // end of this block. If compiling fails, keymap_ stays null, the generation stays as
            // it was, and the next call tries again.
            keymap_ = XkbKeymapPtr(
                xkb_x11_keymap_new_from_device(context.get(), XGetXCBConnection(display_),
                                               deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS));
        }
        if (keymap_) {
            ++generation_;
        }
    }
    LayoutState current;
    current.keymap = keymap_;
    current.generation = generation_;
    current.group = state.group;
    current.lockedModifiers = state.locked_mods;
    return current;
}

bool XkbLayoutSource::LockModifiers(std::uint32_t mask, bool locked) {
    // The mask picks the bits to change and the last argument gives their values: mask 0x02 with
    // 0x02 locks that modifier, with 0 unlocks it, and other locks stay untouched.
    XkbLockModifiers(display_, XkbUseCoreKbd, mask, locked ? mask : 0);
    return true;
}

bool XkbLayoutSource::Indicator(const char* name, bool& driven) {
    const Atom atom = connection_.Intern(name);
    int index = 0;
    Bool on = False;
    XkbIndicatorMapRec map{};
    Bool real = False;
    // Set before the request, so that a failed lookup also leaves the caller a defined value.
    driven = false;
    if (!XkbGetNamedIndicator(display_, atom, &index, &on, &map, &real)) {
        return false;
    }
    // An indicator tied to a modifier that no key sets (Scroll Lock on most keymaps: its
    // virtual modifier is bound to no real one) never lights.
    const bool byModifier = map.which_mods != 0 && (map.mods.mask | map.mods.real_mods) != 0;
    const bool byGroup = map.which_groups != 0 && map.groups != 0;
    // An indicator may also follow XKB's keyboard controls, without any modifier or group.
    driven = byModifier || byGroup || map.ctrls != 0;
    return on == True;
}

// For Caps Lock and Num Lock a missing indicator reads as not lit; only Scroll Lock uses `driven`
// to tell "off" from "not known".
std::optional<bool> XkbLayoutSource::LockLit(int vk) {
    bool driven = false;
    switch (vk) {
        case VK_CAPITAL:
            return Indicator("Caps Lock", driven);
        case VK_NUMLOCK:
            return Indicator("Num Lock", driven);
        case VK_SCROLL: {
            const bool lit = Indicator("Scroll Lock", driven);
            return driven ? std::optional<bool>(lit) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace lk
