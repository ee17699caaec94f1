#include "platform/keycode/held_keys.h"

namespace lk {

void HeldKeys::Note(unsigned key, bool down) {
    if (down) {
        keys_.insert(key);
    } else {
        keys_.erase(key);
    }
}

void HeldKeys::ReleaseAll(const std::function<void(unsigned key)>& release) const {
    // `release` notes each release here as it goes.
    for (const unsigned key : std::set<unsigned>(keys_)) {
        release(key);
    }
}

}  // namespace lk
