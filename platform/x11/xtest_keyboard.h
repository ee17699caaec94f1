#pragma once
// The keyboard on an X11 desktop: key events through the XTest extension, the layout from XKB.
// The layout is copied into a snapshot, made again whenever the server's keymap or the active
// group changes.

#include <memory>
#include <optional>

#include "platform/keyboard.h"
#include "platform/x11/keymap_snapshot.h"
#include "platform/x11/x_connection.h"

namespace lk {

class XTestKeyboard final : public IKeyboard {
public:
    // Null when the server lacks XTest or XKB. `connection` must outlive the keyboard.
    static std::unique_ptr<XTestKeyboard> Create(XConnection& connection);

    // CTRL and ALT held together reach the third level, as on Windows; X11 types control
    // characters for a literal Control+Alt, so the key that shifts to the third level is pressed
    // in their place while both are down, on layouts that have one.
    void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) override;
    SHORT GetKeyState(int vk) override;
    SHORT VkKeyScanA(char ch) override;
    UINT MapVirtualKeyA(UINT code, UINT mapType) override;

    const KeymapSnapshot& Snapshot();

private:
    XTestKeyboard(XConnection& connection, int xkbEventBase);
    // Takes the server's pending notifications and makes the snapshot again after a change of
    // keymap or group.
    void Refresh();
    void Rebuild();
    void SendKey(unsigned keycode, bool down);
    // Brings the keys we hold for CTRL and ALT in line with what the caller holds.
    void ApplyModifiers();
    bool LockIndicator(const char* name, bool& driven);

    XConnection& connection_;
    XDisplay* display_;
    int xkbEventBase_;
    KeymapSnapshot snapshot_;
    // What the caller holds, and what we hold for it on the server.
    bool ctrlHeld_ = false;
    bool altHeld_ = false;
    bool ctrlSent_ = false;
    bool altSent_ = false;
    bool level3Sent_ = false;
    // Servers without a Scroll Lock modifier never light its indicator; its state is then the
    // count of our own presses.
    bool scrollToggled_ = false;
};

}  // namespace lk
