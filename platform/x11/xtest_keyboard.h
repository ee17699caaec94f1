#pragma once
// The keyboard on an X11 desktop: key events through the XTest extension, the layout from XKB.
// The server's keymap is read through xkbcommon-x11 and read again whenever the server says it
// or the active group changed; every event first asks the server for its state, so the first
// key after a layout switch already uses the new layout.

#include <memory>
#include <optional>

#include "platform/keyboard.h"
#include "platform/x11/keycode_lender.h"
#include "platform/x11/x_connection.h"
#include "platform/xkb/altgr_chord.h"
#include "platform/xkb/keymap_snapshot.h"
#include "platform/xkb/layout_keys.h"
#include "platform/xkb/xkb_keymap.h"

namespace lk {

class XTestKeyboard final : public IKeyboard {
public:
    // Null when the server lacks XTest or XKB. `connection` must outlive the keyboard.
    static std::unique_ptr<XTestKeyboard> Create(XConnection& connection);

    // CTRL and ALT held together reach the third level, as on Windows (AltGrChord).
    void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) override;
    SHORT GetKeyState(int vk) override;
    SHORT VkKeyScanA(char ch) override;
    UINT MapVirtualKeyA(UINT code, UINT mapType) override;
    // The key of the active group that types the character, with Shift, the third- and
    // fifth-level keys as it needs; a character the group lacks goes on a keycode the keymap
    // leaves empty, lent to it until typing pauses (KeycodeLender). Caps Lock, Shift Lock and
    // locked level shifts are unlocked for the character and locked again after it.
    bool TypeCharacter(char32_t character) override;

    const KeymapSnapshot& Snapshot();
    const LayoutKeys& Keys();

private:
    XTestKeyboard(XConnection& connection, int xkbEventBase, int deviceId);
    // Asks the server for the active group and the locked modifiers, takes its pending
    // notifications and reads the keymap again after a change of keymap or group.
    void Refresh();
    void Rebuild();
    void SendKey(unsigned keycode, bool down);
    bool LockIndicator(const char* name, bool& driven);

    XConnection& connection_;
    XDisplay* display_;
    int xkbEventBase_;
    int deviceId_;
    XkbKeymapPtr keymap_;
    unsigned group_ = 0;
    unsigned lockedModifiers_ = 0;
    KeymapSnapshot snapshot_;
    LayoutKeys keys_;
    std::unique_ptr<KeycodeLender> lender_;
    AltGrChord altGr_;
    // Servers without a Scroll Lock modifier never light its indicator; its state is then the
    // count of our own presses.
    bool scrollToggled_ = false;
};

}  // namespace lk
