#pragma once
// GetKeyState's answer as Windows gives it: the high bit while the key is down, the low bit while
// its lock is on.

#include "platform/win_types.h"

namespace lk {

constexpr SHORT KeyState(bool pressed, bool toggled) {
    return static_cast<SHORT>((pressed ? 0x8000U : 0U) | (toggled ? 1U : 0U));
}

}  // namespace lk
