/*
 * Plays one stroke as key events through `send`, with the modifiers collected first so that they
 * can be released in reverse order.
 */
#include "platform/xkb/type_stroke.h"

#include <vector>

namespace lk {

void TypeStroke(const LayoutKeys& keys, const CharacterStroke& stroke,
                const std::function<void(unsigned keycode, bool down)>& send) {
    std::vector<unsigned> modifiers;
    if (stroke.level3) {
        // The optional is dereferenced unchecked: a stroke that needs a modifier must come from
        // keys that have one. The same holds below.
        modifiers.push_back(*keys.Level3Keycode());
    }
    if (stroke.level5) {
        modifiers.push_back(*keys.Level5Keycode());
    }
    if (stroke.shift) {
        modifiers.push_back(*keys.ShiftKeycode());
    }
    for (const unsigned keycode : modifiers) {
        send(keycode, true);
    }
    send(stroke.keycode, true);
    send(stroke.keycode, false);
    for (auto keycode = modifiers.rbegin(); keycode != modifiers.rend(); ++keycode) {
        send(*keycode, false);
    }
}

}  // namespace lk
