#include "platform/keycode/keycode_keyboard.h"

#include <xkbcommon/xkbcommon.h>

#include <vector>

#include "platform/keys/key_state.h"
#include "platform/keys/typed_characters.h"
#include "platform/xkb/type_stroke.h"
#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

Notice LeftOut(char32_t character, const std::string& why) {
    std::string text = "\"";
    text.append(Utf8(character)).append("\" is left out: ").append(why);
    return {NoticeKind::kCharacterMissing, std::move(text)};
}

}  // namespace

KeycodeKeyboard::KeycodeKeyboard(ILayoutSource& layout, IKeyInjector& keys, Options options)
    : layout_(layout), keys_(keys), options_(options), pacing_(options.eventSpacing) {
    Refresh();
}

KeycodeKeyboard::~KeycodeKeyboard() {
    held_.ReleaseAll([this](unsigned keycode) { SendKey(keycode, false); });
}

void KeycodeKeyboard::Refresh() {
    LayoutState state = layout_.Current();
    const bool changed =
        state.keymap != nullptr && (state.generation != state_.generation ||
                                    state.group != state_.group || state_.keymap == nullptr);
    const bool newKeymap = state.keymap != nullptr &&
                           (state.generation != state_.generation || state_.keymap == nullptr);
    state_ = state;
    if (newKeymap) {
        groups_ = LayoutGroups(state_.keymap.get());
    }
    if (changed) {
        snapshot_ = KeymapSnapshot::FromKeymap(state_.keymap.get(), state_.group);
    }
}

std::optional<unsigned> KeycodeKeyboard::ActiveGroup() const {
    return state_.groupKnown ? std::optional<unsigned>(state_.group) : std::nullopt;
}

std::uint32_t KeycodeKeyboard::Locked() const {
    return state_.lockedModifiers.value_or(locks_.OwnLocked());
}

std::optional<unsigned> KeycodeKeyboard::KeyForKeysym(std::uint32_t keysym) const {
    xkb_keymap* keymap = state_.keymap.get();
    if (keymap == nullptr) {
        return std::nullopt;
    }
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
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
    if (lost_ || xkbKeycode < kEvdevOffset) {
        return;
    }
    pacing_.Wait();
    if (!keys_.SendKey(xkbKeycode - kEvdevOffset, down)) {
        lost_ = true;
        return;
    }
    held_.Note(xkbKeycode, down);
}

void KeycodeKeyboard::Tap(unsigned xkbKeycode) {
    SendKey(xkbKeycode, true);
    SendKey(xkbKeycode, false);
}

void KeycodeKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR /*extraInfo*/) {
    const bool down = (flags & KEYEVENTF_KEYUP) == 0;
    if (held_.None()) {
        Refresh();
    }
    if (vk == VK_CONTROL || vk == VK_MENU) {
        altGr_.Hold(vk, down, snapshot_,
                    [this](unsigned keycode, bool press) { SendKey(keycode, press); });
        return;
    }
    std::optional<unsigned> keycode = snapshot_.KeycodeOf(vk);
    if (!keycode && scan != 0) {
        keycode = scan + kEvdevOffset;
    }
    if (!keycode || !held_.Passes(*keycode, down)) {
        return;
    }
    if (down && !held_.Holds(*keycode)) {
        locks_.Pressed(vk, state_.keymap.get());
    }
    SendKey(*keycode, down);
}

SHORT KeycodeKeyboard::GetKeyState(int vk) {
    const auto keycode =
        vk >= 0 && vk <= 0xFF ? snapshot_.KeycodeOf(static_cast<BYTE>(vk)) : std::nullopt;
    return KeyState(keycode && held_.Holds(*keycode),
                    locks_.Toggled(vk, state_.keymap.get(), Locked()));
}

SHORT KeycodeKeyboard::VkKeyScanA(char ch) {
    Refresh();
    return snapshot_.VkKeyScanA(ch);
}

UINT KeycodeKeyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    Refresh();
    return snapshot_.MapVirtualKeyA(code, mapType);
}

bool KeycodeKeyboard::TypeCharacter(char32_t character) {
    if (!IsPrintableCharacter(character)) {
        return false;
    }
    Refresh();
    const std::optional<unsigned> active = ActiveGroup();
    const std::optional<unsigned> group =
        groups_.GroupFor(character, active, state_.groupSelectable);
    if (!group) {
        if (options_.notices != nullptr) {
            options_.notices->Report(LeftOut(
                character,
                groups_.Refusal(std::u32string(1, character), active, state_.groupSelectable)));
        }
        return false;
    }
    // The user's layout is as before once the character is typed.
    const bool switched = active && *group != *active;
    if (switched && !layout_.SelectGroup(*group)) {
        if (options_.notices != nullptr) {
            options_.notices->Report(LeftOut(
                character, "the desktop did not switch to the keyboard layout that has it"));
        }
        return false;
    }
    const LayoutKeys& keys = groups_.Keys(*group);
    const CharacterStroke stroke = *keys.Find(character);
    // A locked Caps Lock or Shift Lock would change the character: its own key unlocks it for
    // the character and locks it again afterwards.
    std::vector<unsigned> lockKeys;
    const std::uint32_t locked = Locked() & keys.LevelModifierMask();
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
    for (const unsigned key : lockKeys) {
        Tap(key);
    }
    TypeStroke(keys, stroke, [this](unsigned keycode, bool down) { SendKey(keycode, down); });
    for (const unsigned key : lockKeys) {
        Tap(key);
    }
    if (switched) {
        layout_.SelectGroup(*active);
    }
    return !lost_;
}

std::string KeycodeKeyboard::Untypable(std::u32string_view characters) {
    Refresh();
    const std::optional<unsigned> active = ActiveGroup();
    std::u32string refused;
    for (const char32_t character : characters) {
        if (IsPrintableCharacter(character) &&
            !groups_.GroupFor(character, active, state_.groupSelectable) &&
            refused.find(character) == std::u32string::npos) {
            refused.push_back(character);
        }
    }
    if (refused.empty()) {
        return {};
    }
    std::string reason = groups_.Refusal(refused, active, state_.groupSelectable);
    if (options_.notices != nullptr) {
        options_.notices->Report(
            {NoticeKind::kCharacterMissing, "a text was not typed: " + reason});
    }
    return reason;
}

}  // namespace lk
