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
        groups_.Reach(state_.keymap.get(), state_.group);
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

std::vector<unsigned> KeycodeKeyboard::LockKeysFor(std::uint32_t locked) const {
    std::vector<unsigned> lockKeys;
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
    return lockKeys;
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
    if (!keys_.KeepsKeyState()) {
        held_.Note(xkbKeycode, down);
    }
}

void KeycodeKeyboard::Tap(unsigned xkbKeycode) {
    SendKey(xkbKeycode, true);
    SendKey(xkbKeycode, false);
}

void KeycodeKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR /*extraInfo*/) {
    SendVirtualKey(vk, scan, (flags & KEYEVENTF_KEYUP) == 0);
    keys_.Flush();
}

void KeycodeKeyboard::SendVirtualKey(BYTE vk, BYTE scan, bool down) {
    // A key held keeps the layout it went down with, so that its release reaches the same key.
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
    if (!keycode || !(keys_.KeepsKeyState() || held_.Passes(*keycode, down))) {
        return;
    }
    if (down && !held_.Holds(*keycode)) {
        locks_.Pressed(vk, state_.keymap.get());
    }
    SendKey(*keycode, down);
}

bool KeycodeKeyboard::Holds(unsigned xkbKeycode) {
    return keys_.KeepsKeyState()
               ? xkbKeycode >= kEvdevOffset && keys_.IsDown(xkbKeycode - kEvdevOffset)
               : held_.Holds(xkbKeycode);
}

SHORT KeycodeKeyboard::GetKeyState(int vk) {
    // Where the receiving end keeps the keys' state it is asked afresh, on the layout in force.
    if (keys_.KeepsKeyState()) {
        Refresh();
    }
    const auto keycode =
        vk >= 0 && vk <= 0xFF ? snapshot_.KeycodeOf(static_cast<BYTE>(vk)) : std::nullopt;
    bool pressed = false;
    if (keycode) {
        pressed = Holds(*keycode);
    }
    const std::optional<bool> lit = layout_.LockLit(vk);
    return KeyState(pressed, lit ? *lit : locks_.Toggled(vk, state_.keymap.get(), Locked()));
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
    keys_.BeforeCharacter();
    Refresh();
    const std::optional<unsigned> active = ActiveGroup();
    std::optional<unsigned> group = groups_.GroupFor(character, active, state_.groupSelectable);
    if (group && options_.loans != nullptr &&
        options_.loans->Lent(groups_.Keys(*group).Find(character)->keycode)) {
        group.reset();
    }
    if (!group && options_.loans == nullptr) {
        if (options_.notices != nullptr) {
            options_.notices->Report(LeftOut(
                character,
                groups_.Refusal(std::u32string(1, character), active, state_.groupSelectable)));
        }
        return false;
    }
    if (!group && !options_.loans->Prepare(character)) {
        if (options_.notices != nullptr) {
            options_.notices->Report(
                LeftOut(character, "the keymap has no key for it and no free keycode to lend it"));
        }
        return false;
    }
    // The user's layout is as before once the character is typed.
    const bool switched = group && active && *group != *active;
    if (switched && !layout_.SelectGroup(*group)) {
        if (options_.notices != nullptr) {
            options_.notices->Report(LeftOut(
                character, "the desktop did not switch to the keyboard layout that has it"));
        }
        return false;
    }
    const LayoutKeys& keys = groups_.Keys(group.value_or(state_.group));
    // A locked Caps Lock, Shift Lock or level shift would change the character: it is unlocked
    // for the character and locked again afterwards, in the desktop's state where the layout
    // source can, else by the lock's own key.
    const std::uint32_t locked = Locked() & keys.LevelModifierMask();
    const bool unlockedInState = locked != 0 && layout_.LockModifiers(locked, false);
    const std::vector<unsigned> lockKeys =
        unlockedInState ? std::vector<unsigned>() : LockKeysFor(locked);
    for (const unsigned key : lockKeys) {
        Tap(key);
    }
    bool typed = true;
    if (group) {
        CharacterStroke stroke = layout_.StrokeOf(character).value_or(*keys.Find(character));
        if (options_.keepHeldModifiers) {
            stroke.shift = stroke.shift && !Holds(*keys.ShiftKeycode());
            stroke.level3 = stroke.level3 && !Holds(*keys.Level3Keycode());
            stroke.level5 = stroke.level5 && !Holds(*keys.Level5Keycode());
        }
        TypeStroke(keys, stroke, [this](unsigned keycode, bool down) { SendKey(keycode, down); });
    } else {
        typed = options_.loans->Type(character, keys);
        if (!typed && options_.notices != nullptr) {
            options_.notices->Report(
                LeftOut(character, "the keymap has no key for it and no free keycode to lend it"));
        }
    }
    if (unlockedInState) {
        layout_.LockModifiers(locked, true);
    }
    for (const unsigned key : lockKeys) {
        Tap(key);
    }
    if (switched) {
        layout_.SelectGroup(*active);
    }
    keys_.Flush();
    return typed && !lost_;
}

std::string KeycodeKeyboard::Untypable(std::u32string_view characters) {
    // A lent keycode carries any character a keysym names.
    if (options_.loans != nullptr) {
        return {};
    }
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
