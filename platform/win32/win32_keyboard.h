#pragma once
// The keyboard seam on user32: events go into the system's input stream, the layout and the lock
// keys are those of the desktop the program runs on.

#include "platform/keyboard.h"

namespace lk {

class Win32Keyboard final : public IKeyboard {
public:
    void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) override;
    SHORT GetKeyState(int vk) override;
    SHORT VkKeyScanA(char ch) override;
    UINT MapVirtualKeyA(UINT code, UINT mapType) override;
    // The key of the active layout that types the character, with SHIFT and AltGr (CTRL+ALT)
    // as it needs; otherwise, and whenever Caps Lock is on (it changes letters, and the lock is
    // the user's), the character itself as a Unicode event, which no lock changes.
    bool TypeCharacter(char32_t character) override;
};

}  // namespace lk
