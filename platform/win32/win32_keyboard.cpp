#include "platform/win32/win32_keyboard.h"

#include <optional>
#include <vector>

#include "platform/keys/typed_characters.h"

namespace lk {
namespace {

INPUT KeyInput(WORD vk, WORD scan, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    return input;
}

// The key and modifiers of the active layout for the character, as VkKeyScanW's answer, or
// nothing when the layout lacks it, needs a modifier other than SHIFT and AltGr (CTRL or ALT
// alone make control characters and menu keys), or puts it on a dead key, which would wait to
// combine with the next character instead of typing it.
std::optional<SHORT> LayoutKey(char32_t character) {
    if (character > 0xFFFF) {
        return std::nullopt;
    }
    const SHORT answer = ::VkKeyScanW(static_cast<WCHAR>(character));
    if (answer == kNoKeyScan) {
        return std::nullopt;
    }
    const SHORT modifiers = static_cast<SHORT>(answer & 0xFF00);
    const SHORT allowed = kScanShiftBit | kScanAltGrBits;
    const SHORT altGr = static_cast<SHORT>(modifiers & kScanAltGrBits);
    if ((modifiers & ~allowed) != 0 || (altGr != 0 && altGr != kScanAltGrBits)) {
        return std::nullopt;
    }
    constexpr UINT kDeadKeyBit = 0x80000000U;
    if ((::MapVirtualKeyW(static_cast<UINT>(answer & 0xFF), MAPVK_VK_TO_CHAR) & kDeadKeyBit) != 0) {
        return std::nullopt;
    }
    return answer;
}

}  // namespace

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

bool Win32Keyboard::TypeCharacter(char32_t character) {
    if (!IsPrintableCharacter(character)) {
        return false;
    }
    std::vector<INPUT> inputs;
    const bool capsLock = (::GetKeyState(VK_CAPITAL) & 1) != 0;
    const std::optional<SHORT> key = capsLock ? std::nullopt : LayoutKey(character);
    if (key) {
        const auto vk = static_cast<WORD>(*key & 0xFF);
        std::vector<WORD> modifiers;
        if ((*key & kScanShiftBit) != 0) {
            modifiers.push_back(VK_SHIFT);
        }
        if ((*key & kScanAltGrBits) != 0) {
            modifiers.push_back(VK_CONTROL);
            modifiers.push_back(VK_MENU);
        }
        const auto scanOf = [](WORD code) {
            return static_cast<WORD>(::MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
        };
        for (const WORD modifier : modifiers) {
            inputs.push_back(KeyInput(modifier, scanOf(modifier), 0));
        }
        inputs.push_back(KeyInput(vk, scanOf(vk), 0));
        inputs.push_back(KeyInput(vk, scanOf(vk), KEYEVENTF_KEYUP));
        for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
            inputs.push_back(KeyInput(*modifier, scanOf(*modifier), KEYEVENTF_KEYUP));
        }
    } else {
        // UTF-16: a character beyond the first plane goes as its two surrogate halves.
        std::vector<WORD> units;
        if (character > 0xFFFF) {
            const char32_t offset = character - 0x10000;
            units = {static_cast<WORD>(0xD800 + (offset >> 10)),
                     static_cast<WORD>(0xDC00 + (offset & 0x3FF))};
        } else {
            units = {static_cast<WORD>(character)};
        }
        for (const WORD unit : units) {
            inputs.push_back(KeyInput(0, unit, KEYEVENTF_UNICODE));
            inputs.push_back(KeyInput(0, unit, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
        }
    }
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

}  // namespace lk
