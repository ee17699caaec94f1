#pragma once
// A keyboard that types into a list: every injected event is kept with the time it arrived, and
// the lock keys toggle as on a real keyboard, so tests can read back exactly what was pressed.
// The list keeps the newest kDefaultCapacity events (or as many as set), so a program that types
// for days holds a bounded record.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/keys/us_layout.h"
#include "platform/sim/bounded_log.h"

namespace lk {

// A key event, or a character typed exactly (TypeCharacter): then `character` is nonzero and the
// key fields are zero.
struct KeyEvent {
    BYTE vk = 0;
    BYTE scan = 0;
    DWORD flags = 0;
    DWORD_PTR extraInfo = 0;
    std::uint64_t timeMs = 0;
    char32_t character = 0;

    bool IsKeyUp() const { return (flags & KEYEVENTF_KEYUP) != 0; }
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class RecordingKeyboard final : public IKeyboard {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

    RecordingKeyboard(UsLayout layout, IClock& clock);

    void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) override;
    SHORT GetKeyState(int vk) override;
    SHORT VkKeyScanA(char ch) override;
    UINT MapVirtualKeyA(UINT code, UINT mapType) override;
    // Records the character as one event; a character that is not printable is refused and
    // leaves no trace.
    bool TypeCharacter(char32_t character) override;

    // Sets the toggle of a lock key (VK_CAPITAL, VK_NUMLOCK, VK_SCROLL) as the user left it.
    void SetToggle(int vk, bool on);
    std::vector<KeyEvent> Events() const;
    // The kept events numbered `sequence` and later, and the number the next event will get, for
    // a reader that follows the typing as it goes.
    std::vector<KeyEvent> EventsSince(std::uint64_t sequence, std::uint64_t& next) const;
    void ClearEvents();
    void SetCapacity(std::size_t events);

private:
    static bool IsKnownKey(int vk) { return vk >= 0 && vk < 256; }

    const UsLayout layout_;
    IClock& clock_;
    mutable std::mutex mutex_;
    BoundedLog<KeyEvent> events_{kDefaultCapacity};
    std::array<bool, 256> down_{};
    std::array<bool, 256> toggled_{};
};

}  // namespace lk
