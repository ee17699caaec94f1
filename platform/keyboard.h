#pragma once
// Keyboard services: injecting key events and asking the active layout and the lock keys.

#include <string>
#include <string_view>

#include "platform/service_slot.h"
#include "platform/win_types.h"

namespace lk {

class IKeyboard {
public:
    static constexpr const char* kSeamName = "keyboard";
    virtual ~IKeyboard() = default;

    // Puts one key event into the system's input stream, as if typed. Flags: KEYEVENTF_*.
    virtual void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) = 0;
    // Low-order bit 1 while the key's toggle (caps, num, scroll lock) is on.
    virtual SHORT GetKeyState(int vk) = 0;
    // Low byte: virtual-key code; bit 8 SHIFT, bit 9 CTRL, bit 10 ALT are needed; all ones (-1)
    // when the character has no key on the active layout.
    virtual SHORT VkKeyScanA(char ch) = 0;
    // With MAPVK_VK_TO_VSC: the scan code of a virtual-key code on the active layout, 0 if none.
    virtual UINT MapVirtualKeyA(UINT code, UINT mapType) = 0;
    // Types exactly this character into the focused window, whatever the layout, its active
    // group and the lock keys: with the key and modifiers the layout has for it, otherwise by a
    // route of the backend's own (a key lent the character for one press, a Unicode event).
    // Modifiers a caller holds are the caller's; the lock keys are as before afterwards. False,
    // with nothing typed, for a character no window can show (see IsPrintableCharacter).
    virtual bool TypeCharacter(char32_t character) = 0;
    // Asked before a text goes out, so that a text is typed whole or not at all: empty when
    // TypeCharacter can type every one of `characters` exactly as the desktop stands now;
    // otherwise which of them cannot be, why, and what the user can do about it, in words for the
    // bar window. A backend that refuses also says so on its notice stream, each time.
    virtual std::string Untypable(std::u32string_view /*characters*/) { return {}; }
};

using KeyboardSlot = ServiceSlot<IKeyboard>;

inline void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) {
    KeyboardSlot::Get().keybd_event(vk, scan, flags, extraInfo);
}
inline SHORT GetKeyState(int vk) {
    return KeyboardSlot::Get().GetKeyState(vk);
}
inline SHORT VkKeyScanA(char ch) {
    return KeyboardSlot::Get().VkKeyScanA(ch);
}
inline UINT MapVirtualKeyA(UINT code, UINT mapType) {
    return KeyboardSlot::Get().MapVirtualKeyA(code, mapType);
}
inline bool TypeCharacter(char32_t character) {
    return KeyboardSlot::Get().TypeCharacter(character);
}
inline std::string Untypable(std::u32string_view characters) {
    return KeyboardSlot::Get().Untypable(characters);
}

}  // namespace lk
