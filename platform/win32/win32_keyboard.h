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
};

}  // namespace lk
