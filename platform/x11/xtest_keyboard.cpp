#include "platform/x11/xtest_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <vector>

#include "platform/keys/key_state.h"
#include "platform/keys/typed_characters.h"
#include "platform/xkb/keysym_unicode.h"
#include "platform/xkb/type_stroke.h"
#include "platform/xkb/xkb_handles.h"

namespace lk {
namespace {

// Whether every key range a map notification names lies on keycodes in `keycodes`.
bool OnlyTouches(const XkbMapNotifyEvent& event, const std::set<unsigned>& keycodes) {
    if ((event.changed & XkbKeyTypesMask) != 0 && event.num_types != 0) {
        return false;
    }
    const auto within = [&keycodes](int first, int count) {
        for (int keycode = first; keycode < first + count; ++keycode) {
            if (keycodes.count(static_cast<unsigned>(keycode)) == 0) {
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

std::unique_ptr<XTestKeyboard> XTestKeyboard::Create(XConnection& connection) {
    Display* display = connection.display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 1;
    int minor = 0;
    if (XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == 0) {
        return nullptr;
    }
    int opcode = 0;
    int xkbEventBase = 0;
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &xkbEventBase, &errorBase, &major, &minor)) {
        return nullptr;
    }
    xcb_connection_t* xcb = XGetXCBConnection(display);
    if (xkb_x11_setup_xkb_extension(
            xcb, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
        return nullptr;
    }
    const int deviceId = xkb_x11_get_core_keyboard_device_id(xcb);
    if (deviceId < 0) {
        return nullptr;
    }
    auto keyboard =
        std::unique_ptr<XTestKeyboard>(new XTestKeyboard(connection, xkbEventBase, deviceId));
    return keyboard->keymap_ ? std::move(keyboard) : nullptr;
}

XTestKeyboard::XTestKeyboard(XConnection& connection, int xkbEventBase, int deviceId)
    : connection_(connection),
      display_(connection.display()),
      xkbEventBase_(xkbEventBase),
      deviceId_(deviceId),
      lender_(std::make_unique<KeycodeLender>(display_)) {
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                          XkbGroupStateMask);
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    group_ = state.group;
    lockedModifiers_ = state.locked_mods;
    Rebuild();
}

void XTestKeyboard::Refresh() {
    // The state's reply comes after every notification the server sent before it, so a layout
    // switched by another client just now is among the events taken below.
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    lockedModifiers_ = state.locked_mods;
    bool changed = state.group != group_;
    group_ = state.group;
    while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if (event.type != xkbEventBase_) {
            continue;
        }
        const auto& any = reinterpret_cast<const XkbAnyEvent&>(event);
        if (any.xkb_type == XkbMapNotify &&
            OnlyTouches(reinterpret_cast<const XkbMapNotifyEvent&>(event), lender_->EverLent())) {
            continue;
        }
        if (any.xkb_type == XkbMapNotify || any.xkb_type == XkbNewKeyboardNotify) {
            keymap_.reset();
        }
    }
    if (changed || !keymap_) {
        Rebuild();
    }
}

void XTestKeyboard::Rebuild() {
    if (!keymap_) {
        const XkbContextPtr context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (context) {
            keymap_.reset(xkb_x11_keymap_new_from_device(context.get(), XGetXCBConnection(display_),
                                                         deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS));
        }
    }
    if (!keymap_) {
        snapshot_ = KeymapSnapshot();
        keys_ = LayoutKeys();
        return;
    }
    snapshot_ = KeymapSnapshot::FromKeymap(keymap_.get(), group_);
    keys_ = LayoutKeys(keymap_.get(), group_);
}

const KeymapSnapshot& XTestKeyboard::Snapshot() {
    Refresh();
    return snapshot_;
}

const LayoutKeys& XTestKeyboard::Keys() {
    Refresh();
    return keys_;
}

void XTestKeyboard::SendKey(unsigned keycode, bool down) {
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

void XTestKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR /*extraInfo*/) {
    Refresh();
    const bool down = (flags & KEYEVENTF_KEYUP) == 0;
    if (vk == VK_CONTROL || vk == VK_MENU) {
        altGr_.Hold(vk, down, snapshot_,
                    [this](unsigned keycode, bool press) { SendKey(keycode, press); });
    } else {
        std::optional<unsigned> keycode = snapshot_.KeycodeOf(vk);
        if (!keycode && scan != 0) {
            keycode = scan + kEvdevOffset;
        }
        if (keycode) {
            SendKey(*keycode, down);
            if (vk == VK_SCROLL && down) {
                scrollToggled_ = !scrollToggled_;
            }
        }
    }
    XFlush(display_);
}

bool XTestKeyboard::TypeCharacter(char32_t character) {
    if (!IsPrintableCharacter(character)) {
        return false;
    }
    Refresh();
    const unsigned unlock = lockedModifiers_ & keys_.LevelModifierMask();
    if (unlock != 0) {
        XkbLockModifiers(display_, XkbUseCoreKbd, unlock, 0);
    }
    bool typed = false;
    auto stroke = keys_.Find(character);
    // A keymap read while a keycode was lent shows the loan as a key of the layout.
    if (stroke && lender_->EverLent().count(stroke->keycode) != 0) {
        stroke.reset();
    }
    if (stroke) {
        TypeStroke(keys_, *stroke, [this](unsigned keycode, bool down) { SendKey(keycode, down); });
        typed = true;
    } else if (const auto keysym = UnicodeToKeysym(character)) {
        std::vector<unsigned> spare = keys_.SpareKeycodes();
        spare.insert(spare.end(), lender_->EverLent().begin(), lender_->EverLent().end());
        typed = lender_->Type(*keysym, spare);
    }
    if (unlock != 0) {
        XkbLockModifiers(display_, XkbUseCoreKbd, unlock, unlock);
    }
    XFlush(display_);
    return typed;
}

bool XTestKeyboard::LockIndicator(const char* name, bool& driven) {
    const Atom atom = connection_.Intern(name);
    int index = 0;
    Bool on = False;
    XkbIndicatorMapRec map{};
    Bool real = False;
    driven = false;
    if (!XkbGetNamedIndicator(display_, atom, &index, &on, &map, &real)) {
        return false;
    }
    // An indicator tied to a modifier that no key sets (Scroll Lock on most keymaps: its
    // virtual modifier is bound to no real one) never lights.
    const bool byModifier = map.which_mods != 0 && (map.mods.mask | map.mods.real_mods) != 0;
    const bool byGroup = map.which_groups != 0 && map.groups != 0;
    driven = byModifier || byGroup || map.ctrls != 0;
    return on == True;
}

SHORT XTestKeyboard::GetKeyState(int vk) {
    Refresh();
    const auto keycode =
        vk >= 0 && vk <= 0xFF ? snapshot_.KeycodeOf(static_cast<BYTE>(vk)) : std::nullopt;
    bool pressed = false;
    if (keycode) {
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        pressed = (keys[*keycode / 8] & (1 << (*keycode % 8))) != 0;
    }
    bool driven = false;
    bool toggled = false;
    switch (vk) {
        case VK_CAPITAL:
            toggled = LockIndicator("Caps Lock", driven);
            break;
        case VK_NUMLOCK:
            toggled = LockIndicator("Num Lock", driven);
            break;
        case VK_SCROLL:
            toggled = LockIndicator("Scroll Lock", driven);
            if (!driven) {
                toggled = scrollToggled_;
            }
            break;
        default:
            break;
    }
    return KeyState(pressed, toggled);
}

SHORT XTestKeyboard::VkKeyScanA(char ch) {
    return Snapshot().VkKeyScanA(ch);
}

UINT XTestKeyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    return Snapshot().MapVirtualKeyA(code, mapType);
}

}  // namespace lk
