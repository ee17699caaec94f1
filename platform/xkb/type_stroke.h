#pragma once
// The key events that type a CharacterStroke: its modifier keys down in the order the stroke
// names them, the key down and up, the modifier keys up in reverse.

#include <functional>

#include "platform/xkb/layout_keys.h"

namespace lk {

// `keys` is the group the stroke was found in: its modifier keys are the ones pressed.
void TypeStroke(const LayoutKeys& keys, const CharacterStroke& stroke,
                const std::function<void(unsigned keycode, bool down)>& send);

}  // namespace lk
