/*
 * Turns Windows-style key events and whole characters into key presses sent through an
 * IKeyInjector, using the keymap that an ILayoutSource reports. Refresh copies the source's state
 * and rebuilds the two lookup tables, snapshot_ for virtual keys and layoutKeys_ for characters,
 * when the keymap or group has changed. Both paths, keybd_event and TypeCharacter, end in SendKey,
 * which spaces the events, records in held_ what is down and stops for good after a failed
 * injection. GetKeyState answers from held_ and the last lock state read, so it asks neither the
 * source nor the injector.
 */
#include "platform/wayland/keycode_keyboard.h"

#include <xkbcommon/xkbcommon.h>

#include <ostream>
#include <thread>
#include <vector>

#include "platform/keys/typed_characters.h"

namespace lk {
namespace {

// The top bit of the 16-bit result, so a pressed key makes GetKeyState's value negative, as
// Windows callers expect.
constexpr SHORT kPressedBit = static_cast<SHORT>(0x8000);
// XKB keycodes are evdev codes moved up by 8, a leftover of X11's reserved codes.
constexpr unsigned kEvdevOffset = 8;

// Encodes one code point by hand for the notice text. For example U+20AC takes the three-byte
// branch and gives E2 82 AC.
std::string Utf8(char32_t character) {
    std::string text;
    const auto add = [&text](unsigned value) { text.push_back(static_cast<char>(value)); };
    if (character < 0x80) {
        add(character);
    } else if (character < 0x800) {
        add(0xC0 | (character >> 6));
        add(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        add(0xE0 | (character >> 12));
        add(0x80 | ((character >> 6) & 0x3F));
        add(0x80 | (character & 0x3F));
    } else {
        add(0xF0 | (character >> 18));
        add(0x80 | ((character >> 12) & 0x3F));
        add(0x80 | ((character >> 6) & 0x3F));
        add(0x80 | (character & 0x3F));
    }
    return text;
}

// Gives 0 when there is no keymap or it lacks the modifier, so a test against the mask is false
// and a toggle with it changes nothing. Index 1 gives 0x2.
std::uint32_t ModifierMask(xkb_keymap* keymap, const char* name) {
    const xkb_mod_index_t index =
        keymap == nullptr ? XKB_MOD_INVALID : xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0U : 1U << index;
}

}  // namespace

KeycodeKeyboard::KeycodeKeyboard(ILayoutSource& layout, IKeyInjector& keys, Options options)
    : layout_(layout), keys_(keys), options_(options) {
    Refresh();
}

KeycodeKeyboard::~KeycodeKeyboard() {
    // Walks a copy, because SendKey erases each released key from held_ and would invalidate the
    // loop's iterator.
    for (const unsigned keycode : std::set<unsigned>(held_)) {
        SendKey(keycode, false);
    }
}

void KeycodeKeyboard::Refresh() {
    LayoutState state = layout_.Current();
    // The last test catches the first keymap, whose generation and group may both equal the
    // defaults of 0. Changed locks alone do not rebuild the tables.
    const bool changed =
        state.keymap != nullptr && (state.generation != state_.generation ||
                                    state.group != state_.group || state_.keymap == nullptr);
    state_ = state;
    if (changed) {
        snapshot_ = KeymapSnapshot::FromKeymap(state_.keymap.get(), state_.group);
        layoutKeys_ = LayoutKeys(state_.keymap.get(), state_.group);
    }
}

std::uint32_t KeycodeKeyboard::Locked() const {
    // A reported mask of 0 still counts as known; our own record is used only when the source
    // gives no value.
    return state_.lockedModifiers.value_or(ownLocks_);
}

std::optional<unsigned> KeycodeKeyboard::KeyForKeysym(std::uint32_t keysym) const {
    xkb_keymap* keymap = state_.keymap.get();
    if (keymap == nullptr) {
        return std::nullopt;
    }
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    // Takes the lowest keycode that matches. Keys with no symbol or several on that level are
    // passed over, so syms is read only when it holds exactly one.
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap); keycode <= last; ++keycode) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, state_.group, 0, &syms);
        if (count == 1 && syms[0] == keysym) {
            return keycode;
        }
    }
    return std::nullopt;
}

void KeycodeKeyboard::SendKey(unsigned xkbKeycode, bool down) {
    // A keycode below 8 has no evdev code: the unsigned subtraction further down would wrap to a
    // huge number.
    if (lost_ || xkbKeycode < kEvdevOffset) {
        return;
    }
    // Waits only for what is left of the spacing: with 250 µs set and 100 µs gone since the last
    // event, it sleeps 150. The first event finds lastEvent_ at the clock's epoch.
    std::this_thread::sleep_until(lastEvent_ + options_.eventSpacing);
    lastEvent_ = std::chrono::steady_clock::now();
    if (!keys_.SendKey(xkbKeycode - kEvdevOffset, down)) {
        lost_ = true;
        return;
    }
    if (down) {
        held_.insert(xkbKeycode);
    } else {
        held_.erase(xkbKeycode);
    }
}

void KeycodeKeyboard::Tap(unsigned xkbKeycode) {
    SendKey(xkbKeycode, true);
    SendKey(xkbKeycode, false);
}

void KeycodeKeyboard::ToggleOwnLock(std::uint32_t mask) {
    ownLocks_ ^= mask;
}

void KeycodeKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR /*extraInfo*/) {
    const bool down = (flags & KEYEVENTF_KEYUP) == 0;
    // The layout is read here only while no key is down. A new keymap in the middle of a press
    // could give the release another keycode and leave the pressed key stuck.
    if (held_.empty()) {
        Refresh();
    }
    if (vk == VK_CONTROL || vk == VK_MENU) {
        // The chord sends through SendKey as well, so its keys are spaced and land in held_ like
        // the others.
        altGr_.Hold(vk, down, snapshot_,
                    [this](unsigned keycode, bool press) { SendKey(keycode, press); });
        return;
    }
    std::optional<unsigned> keycode = snapshot_.KeycodeOf(vk);
    if (!keycode && scan != 0) {
        // A virtual key the layout does not know falls back on its scan code: scan 30 becomes
        // keycode 38.
        keycode = scan + kEvdevOffset;
    }
    // A release of a key we do not hold (the engine lets go of every modifier when it ends)
    // would reach the application as a stray key-up.
    if (!keycode || (!down && held_.count(*keycode) == 0)) {
        return;
    }
    // Only a fresh press flips a lock. A repeated press of a key already held does not, as
    // auto-repeat would otherwise undo it.
    if (down && held_.count(*keycode) == 0) {
        if (vk == VK_CAPITAL) {
            ToggleOwnLock(ModifierMask(state_.keymap.get(), XKB_MOD_NAME_CAPS));
        } else if (vk == VK_NUMLOCK) {
            ToggleOwnLock(ModifierMask(state_.keymap.get(), XKB_MOD_NAME_NUM));
        } else if (vk == VK_SCROLL) {
            scrollLock_ = !scrollLock_;
        }
    }
    SendKey(*keycode, down);
}

SHORT KeycodeKeyboard::GetKeyState(int vk) {
    SHORT result = 0;
    // Without the range check the cast would cut a large value down to another key: 0x114 would
    // read as 0x14, Caps Lock.
    const auto keycode =
        vk >= 0 && vk <= 0xFF ? snapshot_.KeycodeOf(static_cast<BYTE>(vk)) : std::nullopt;
    if (keycode && held_.count(*keycode) != 0) {
        result = kPressedBit;
    }
    const std::uint32_t locked = Locked();
    const bool toggled =
        (vk == VK_CAPITAL &&
         (locked & ModifierMask(state_.keymap.get(), XKB_MOD_NAME_CAPS)) != 0) ||
        (vk == VK_NUMLOCK && (locked & ModifierMask(state_.keymap.get(), XKB_MOD_NAME_NUM)) != 0) ||
        (vk == VK_SCROLL && scrollLock_);
    // Both bits can be set at once: Caps Lock held down while locked gives 0x8001.
    return static_cast<SHORT>(result | (toggled ? 1 : 0));
}

SHORT KeycodeKeyboard::VkKeyScanA(char ch) {
    Refresh();
    return snapshot_.VkKeyScanA(ch);
}

UINT KeycodeKeyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    Refresh();
    return snapshot_.MapVirtualKeyA(code, mapType);
}

// Each level the stroke asks for must have a key in layoutKeys_, since the keycodes are
// dereferenced unchecked. Modifiers go down before the key and come up in reverse order after it.
void KeycodeKeyboard::TypeStroke(const CharacterStroke& stroke) {
    std::vector<unsigned> modifiers;
    if (stroke.level3) {
        modifiers.push_back(*layoutKeys_.Level3Keycode());
    }
    if (stroke.level5) {
        modifiers.push_back(*layoutKeys_.Level5Keycode());
    }
    if (stroke.shift) {
        modifiers.push_back(*layoutKeys_.ShiftKeycode());
    }
    for (const unsigned keycode : modifiers) {
        SendKey(keycode, true);
    }
    Tap(stroke.keycode);
    for (auto keycode = modifiers.rbegin(); keycode != modifiers.rend(); ++keycode) {
        SendKey(*keycode, false);
    }
}

bool KeycodeKeyboard::TypeCharacter(char32_t character) {
    if (!IsPrintableCharacter(character)) {
        return false;
    }
    Refresh();
    const auto stroke = layoutKeys_.Find(character);
    if (!stroke) {
        if (reported_.insert(character).second && options_.notices != nullptr) {
            *options_.notices << "larkspur: the keyboard layout has no key for \""
                              << Utf8(character) << "\", so it is left out; switch to a layout "
                              << "that types it\n";
        }
        return false;
    }
    // A locked Caps Lock or Shift Lock would change the character: its own key unlocks it for
    // the character and locks it again afterwards.
    std::vector<unsigned> lockKeys;
    // Keeps only the locks that take part in choosing a level; one outside that mask cannot change
    // the character and is left alone.
    const std::uint32_t locked = Locked() & layoutKeys_.LevelModifierMask();
    if ((locked & ModifierMask(state_.keymap.get(), XKB_MOD_NAME_CAPS)) != 0) {
        if (const auto key = KeyForKeysym(XKB_KEY_Caps_Lock)) {
            lockKeys.push_back(*key);
        }
    }
    if ((locked & ModifierMask(state_.keymap.get(), XKB_MOD_NAME_SHIFT)) != 0) {
        if (const auto key = KeyForKeysym(XKB_KEY_Shift_Lock)) {
            lockKeys.push_back(*key);
        }
    }
    // These taps bypass keybd_event, so ownLocks_ is not flipped; the second round brings the real
    // lock back in line with it.
    for (const unsigned key : lockKeys) {
        Tap(key);
    }
    TypeStroke(*stroke);
    for (const unsigned key : lockKeys) {
        Tap(key);
    }
    return !lost_;
}

}  // namespace lk
