#pragma once
// What is true of characters whatever the layout: which of them are printable at all, and which
// keys type the control characters the Windows way (CTRL with a letter, Enter, Esc), which every
// layout the program answers for follows.

#include <cstddef>
#include <optional>
#include <span>

#include "platform/win_types.h"

namespace lk {

// VkKeyScanA's modifier bits; CTRL and ALT together stand for AltGr, as Windows reads them.
inline constexpr SHORT kScanShiftBit = 0x100;
inline constexpr SHORT kScanCtrlBit = 0x200;
inline constexpr SHORT kScanAltBit = 0x400;
inline constexpr SHORT kScanAltGrBits = kScanCtrlBit | kScanAltBit;
inline constexpr SHORT kNoKeyScan = -1;

// A character some key can type and some window show: not a C0 or C1 control character, not
// DEL, not a surrogate half, no noncharacter and nothing beyond U+10FFFF. Control characters
// are keys (Enter, Tab) or chords, never characters typed as such.
constexpr bool IsPrintableCharacter(char32_t character) {
    if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) {
        return false;
    }
    if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
        return false;
    }
    const bool nonCharacter =
        (character >= 0xFDD0 && character <= 0xFDEF) || (character & 0xFFFE) == 0xFFFE;
    return !nonCharacter;
}

// A key and the modifiers with which it types a control byte.
struct ControlKey {
    BYTE vk;
    bool shift;
    bool ctrl;
    unsigned char byte;
};

// Every key that types a control character on a Windows layout, and the space bar, which types
// itself with CTRL held; in the order of the keyboard, which decides between keys with equal
// modifiers.
std::span<const ControlKey> ControlKeys();

// As VkKeyScanA answers for a control byte: the key with the fewest modifiers that types it,
// among those `hasKey` says the layout has; kNoKeyScan when none does.
template <class HasKey>
SHORT ControlCharacterScan(unsigned char byte, HasKey hasKey) {
    for (const SHORT state : {SHORT{0}, kScanShiftBit, kScanCtrlBit,
                              static_cast<SHORT>(kScanCtrlBit | kScanShiftBit)}) {
        for (const ControlKey& key : ControlKeys()) {
            const SHORT keyState =
                static_cast<SHORT>((key.shift ? kScanShiftBit : 0) | (key.ctrl ? kScanCtrlBit : 0));
            if (key.byte == byte && keyState == state && hasKey(key.vk)) {
                return static_cast<SHORT>(state | key.vk);
            }
        }
    }
    return kNoKeyScan;
}

// The control byte (or CTRL+space's space) a key types with these modifiers, nothing for a key
// that types none.
std::optional<unsigned char> ControlCharacterOf(BYTE vk, bool shift, bool ctrl);

}  // namespace lk
