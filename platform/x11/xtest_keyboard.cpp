#include "platform/x11/xtest_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace lk {
namespace {

constexpr SHORT kPressedBit = static_cast<SHORT>(0x8000);

// The modifiers a key type asks for to reach `level`: none for the first level, otherwise the
// smallest of its map entries that needs nothing but Shift and the third-level modifier.
std::optional<KeyLevel> LevelModifiers(const XkbKeyTypeRec& type, int level, unsigned level3Mask) {
    if (level == 0) {
        return KeyLevel{};
    }
    std::optional<KeyLevel> best;
    for (int i = 0; i < type.map_count; ++i) {
        const XkbKTMapEntryRec& entry = type.map[i];
        if (!entry.active || entry.level != level) {
            continue;
        }
        const unsigned mask = entry.mods.mask;
        if ((mask & ~(ShiftMask | level3Mask)) != 0 || (level3Mask == 0 && mask != ShiftMask)) {
            continue;
        }
        KeyLevel candidate{0, (mask & ShiftMask) != 0, level3Mask != 0 && (mask & level3Mask) != 0};
        if (!best || (candidate.shift + candidate.level3) < (best->shift + best->level3)) {
            best = candidate;
        }
    }
    return best;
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
    return std::unique_ptr<XTestKeyboard>(new XTestKeyboard(connection, xkbEventBase));
}

XTestKeyboard::XTestKeyboard(XConnection& connection, int xkbEventBase)
    : connection_(connection), display_(connection.display()), xkbEventBase_(xkbEventBase) {
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                          XkbGroupStateMask);
    Rebuild();
}

void XTestKeyboard::Refresh() {
    bool changed = false;
    while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if (event.type == xkbEventBase_) {
            changed = true;
        }
    }
    if (changed) {
        Rebuild();
    }
}

void XTestKeyboard::Rebuild() {
    XkbDescPtr xkb = XkbGetMap(display_, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (xkb == nullptr) {
        snapshot_ = KeymapSnapshot();
        return;
    }
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);

    unsigned level3Mask = 0;
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        if (XkbKeyNumGroups(xkb, keycode) > 0 &&
            XkbKeySymEntry(xkb, keycode, 0, 0) == XK_ISO_Level3_Shift) {
            level3Mask |= xkb->map->modmap[keycode];
        }
    }

    std::vector<KeymapKey> keys;
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        const int groups = XkbKeyNumGroups(xkb, keycode);
        if (groups == 0) {
            continue;
        }
        // A group beyond the key's own wraps around, the default of XKB.
        const int group = state.group % groups;
        const XkbKeyTypeRec* type = XkbKeyKeyType(xkb, keycode, group);
        KeymapKey key{static_cast<unsigned>(keycode), {}};
        for (int level = 0; level < type->num_levels && level < 4; ++level) {
            auto modifiers = LevelModifiers(*type, level, level3Mask);
            KeyLevel entry = modifiers.value_or(KeyLevel{});
            entry.keysym =
                modifiers ? static_cast<KeySymValue>(XkbKeySymEntry(xkb, keycode, level, group))
                          : 0;
            key.levels.push_back(entry);
        }
        keys.push_back(std::move(key));
    }
    XkbFreeKeyboard(xkb, 0, True);
    snapshot_ = KeymapSnapshot(keys);
}

const KeymapSnapshot& XTestKeyboard::Snapshot() {
    Refresh();
    return snapshot_;
}

void XTestKeyboard::SendKey(unsigned keycode, bool down) {
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

void XTestKeyboard::ApplyModifiers() {
    const auto level3 = snapshot_.Level3Keycode();
    const bool wantLevel3 = ctrlHeld_ && altHeld_ && level3.has_value();
    const bool wantCtrl = ctrlHeld_ && !wantLevel3;
    const bool wantAlt = altHeld_ && !wantLevel3;
    const auto update = [this](bool& sent, bool want, std::optional<unsigned> keycode) {
        if (sent != want && keycode) {
            SendKey(*keycode, want);
            sent = want;
        }
    };
    // Releases first, so the server never sees Control, Alt and the third level together.
    if (!wantLevel3) {
        update(level3Sent_, false, level3);
    }
    update(ctrlSent_, wantCtrl, snapshot_.KeycodeOf(VK_CONTROL));
    update(altSent_, wantAlt, snapshot_.KeycodeOf(VK_MENU));
    if (wantLevel3) {
        update(level3Sent_, true, level3);
    }
}

void XTestKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR /*extraInfo*/) {
    Refresh();
    const bool down = (flags & KEYEVENTF_KEYUP) == 0;
    if (vk == VK_CONTROL || vk == VK_MENU) {
        (vk == VK_CONTROL ? ctrlHeld_ : altHeld_) = down;
        ApplyModifiers();
    } else {
        std::optional<unsigned> keycode = snapshot_.KeycodeOf(vk);
        if (!keycode && scan != 0) {
            keycode = scan + 8U;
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
    SHORT result = 0;
    const auto keycode =
        vk >= 0 && vk <= 0xFF ? snapshot_.KeycodeOf(static_cast<BYTE>(vk)) : std::nullopt;
    if (keycode) {
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        if ((keys[*keycode / 8] & (1 << (*keycode % 8))) != 0) {
            result = static_cast<SHORT>(result | kPressedBit);
        }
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
    return static_cast<SHORT>(result | (toggled ? 1 : 0));
}

SHORT XTestKeyboard::VkKeyScanA(char ch) {
    return Snapshot().VkKeyScanA(ch);
}

UINT XTestKeyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    return Snapshot().MapVirtualKeyA(code, mapType);
}

}  // namespace lk
