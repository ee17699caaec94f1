#include "platform/win32/win32_keyboard.h"

namespace lk {

void Win32Keyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) {
    ::keybd_event(vk, scan, flags, extraInfo);
}

SHORT Win32Keyboard::GetKeyState(int vk) {
    return ::GetKeyState(vk);
}

SHORT Win32Keyboard::VkKeyScanA(char ch) {
    return ::VkKeyScanA(ch);
}

UINT Win32Keyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    return ::MapVirtualKeyA(code, mapType);
}

}  // namespace lk
