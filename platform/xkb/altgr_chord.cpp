/*
 * Decides which of Control, Alt and the third-level key should be down and sends only the
 * differences from what was sent before. Pressing Control, then Alt sends Control down, Control
 * up, third level down. Releasing Alt then sends third level up and Control down again, as Control
 * is still held.
 */
#include "platform/xkb/altgr_chord.h"

namespace lk {

void AltGrChord::Hold(BYTE vk, bool down, const KeymapSnapshot& keymap, const SendKey& send) {
    (vk == VK_CONTROL ? ctrlHeld_ : altHeld_) = down;
    const auto level3 = keymap.Level3Keycode();
    const bool wantLevel3 = ctrlHeld_ && altHeld_ && level3.has_value();
    const bool wantCtrl = ctrlHeld_ && !wantLevel3;
    const bool wantAlt = altHeld_ && !wantLevel3;
    const auto update = [&send](bool& sent, bool want, std::optional<unsigned> keycode) {
        // Without a keycode `sent` keeps its value, so a later call can still make the change.
        if (sent != want && keycode) {
            send(*keycode, want);
            sent = want;
        }
    };
    if (!wantLevel3) {
        update(level3Sent_, false, level3);
    }
    update(ctrlSent_, wantCtrl, keymap.KeycodeOf(VK_CONTROL));
    update(altSent_, wantAlt, keymap.KeycodeOf(VK_MENU));
    if (wantLevel3) {
        update(level3Sent_, true, level3);
    }
}

}  // namespace lk
