/*
 * Records injected keys and exact characters in one log while keeping a held flag and a toggle
 * flag for each key. keybd_event updates both flags, and GetKeyState reports them in the Windows
 * form. The log and flags share mutex_; layout_ is const, so lookups in it need no lock.
 */
#include "platform/sim/recording_keyboard.h"

#include "platform/keys/typed_characters.h"

namespace lk {

RecordingKeyboard::RecordingKeyboard(UsLayout layout, IClock& clock)
    : layout_(layout), clock_(clock) {}

void RecordingKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) {
    // The clock is read before mutex_ is taken, so its code does not run under this lock.
    const std::uint64_t now = clock_.NowMs();
    const std::lock_guard lock(mutex_);
    events_.push_back({vk, scan, flags, extraInfo, now});
    const bool keyUp = (flags & KEYEVENTF_KEYUP) != 0;
    // A lock key toggles when it goes down, not again while it is held (auto-repeat).
    const bool isLockKey = vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL;
    // Needs the old down_ value, so it must come before the update below. Caps lock sent down,
    // down, up toggles once.
    if (!keyUp && !down_[vk] && isLockKey) {
        toggled_[vk] = !toggled_[vk];
    }
    down_[vk] = !keyUp;
}

SHORT RecordingKeyboard::GetKeyState(int vk) {
    if (!IsKnownKey(vk)) {
        return 0;
    }
    const std::lock_guard lock(mutex_);
    const auto index = static_cast<std::size_t>(vk);
    // The high bit means held and the low bit toggled: caps lock held and on gives 0x8001,
    // negative as a SHORT.
    const std::uint16_t state = (down_[index] ? 0x8000U : 0U) | (toggled_[index] ? 1U : 0U);
    return static_cast<SHORT>(state);
}

SHORT RecordingKeyboard::VkKeyScanA(char ch) {
    return layout_.VkKeyScanA(ch);
}

UINT RecordingKeyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    return layout_.MapVirtualKeyA(code, mapType);
}

bool RecordingKeyboard::TypeCharacter(char32_t character) {
    if (!IsPrintableCharacter(character)) {
        return false;
    }
    const std::uint64_t now = clock_.NowMs();
    const std::lock_guard lock(mutex_);
    // Held keys and toggles stay untouched.
    KeyEvent event;
    event.timeMs = now;
    event.character = character;
    events_.push_back(event);
    return true;
}

void RecordingKeyboard::SetToggle(int vk, bool on) {
    if (!IsKnownKey(vk)) {
        return;
    }
    const std::lock_guard lock(mutex_);
    // Leaves no event in the log.
    toggled_[static_cast<std::size_t>(vk)] = on;
}

std::vector<KeyEvent> RecordingKeyboard::Events() const {
    const std::lock_guard lock(mutex_);
    return events_.All();
}

std::vector<KeyEvent> RecordingKeyboard::EventsSince(std::uint64_t sequence,
                                                     std::uint64_t& next) const {
    const std::lock_guard lock(mutex_);
    // Read under the same lock as the events, so passing next to the following call neither skips
    // nor repeats one.
    next = events_.NextSequence();
    return events_.Since(sequence);
}

void RecordingKeyboard::SetCapacity(std::size_t events) {
    const std::lock_guard lock(mutex_);
    events_.SetCapacity(events);
}

void RecordingKeyboard::ClearEvents() {
    const std::lock_guard lock(mutex_);
    // Only the log is emptied; held keys and toggles remain.
    events_.clear();
}

}  // namespace lk
