#pragma once
// The keymap of a keyboard that Larkspur makes for itself on a Wayland seat. Every key of the key
// table sits where a US keyboard has it, so the engine's virtual-key codes, the US answers of
// VkKeyScanA and shortcuts such as CTRL+Return mean what they mean everywhere else. Characters no
// US key types get a spare key each, one keysym on one level, for as long as the texts need them.
// Since the keyboard carries its own keymap and its own modifier state, what it types does not
// depend on the layout or the lock keys of the user's own keyboard.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace lk {

// A key as the keyboard protocol numbers it (Linux evdev codes; XKB adds 8).
using EvdevCode = std::uint32_t;

// A key, and whether Shift is held while it is tapped.
struct CharacterKey {
    EvdevCode code = 0;
    bool shift = false;
};

class VirtualKeymap {
public:
    // Spare keys start above every key of the table and end where the X keycode range ends, so
    // that XWayland's clients, which see the same keymap, reach them too.
    static constexpr EvdevCode kFirstSpare = 128;
    static constexpr EvdevCode kLastSpare = 247;

    // The key that a key event for `vk` presses; nothing for a code no key has.
    static std::optional<EvdevCode> CodeOf(BYTE vk);

    // The key typing a printable `character` in the keymap as it stands; nothing when it needs a
    // spare key that it does not have yet.
    std::optional<CharacterKey> Find(char32_t character) const;
    // A spare key for a printable character no US key types. When all are taken, the one used
    // longest ago is given up. Nothing for a character that is not printable.
    std::optional<CharacterKey> Assign(char32_t character);
    // Marks a spare key as used now, so that Assign gives up others first.
    void Touch(char32_t character);

    // The keymap as XKB source, for xkbcommon to compile.
    std::string Source() const;
    // Source, compiled and written out whole by xkbcommon, as the compositor is given it. Throws
    // std::runtime_error when the keymap does not compile (no XKB data on the machine).
    std::string CompiledText() const;

private:
    struct Spare {
        char32_t character = 0;
        std::uint32_t keysym = 0;
        std::uint64_t lastUse = 0;
    };

    std::vector<Spare> spares_;
    std::uint64_t uses_ = 0;
};

}  // namespace lk
