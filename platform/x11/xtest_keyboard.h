#pragma once
// The keyboard on an X11 desktop: the one keycode keyboard, with key events through the XTest
// extension, the layout from XKB (XkbLayoutSource), characters the active group lacks on lent
// keycodes (KeycodeLender), and no pacing: the server reads every event.

#include <memory>

#include "platform/keyboard.h"
#include "platform/keycode/keycode_keyboard.h"
#include "platform/x11/keycode_lender.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/xkb_layout_source.h"
#include "platform/x11/xtest_injector.h"
#include "platform/xkb/layout_keys.h"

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
    bool TypeCharacter(char32_t character) override;

    // The keys of the active group as the server has them now.
    LayoutKeys Keys();

private:
    XTestKeyboard(XConnection& connection, int xkbEventBase, int deviceId);

    // Lent keycodes are returned last, once nothing can press them any more.
    KeycodeLender lender_;
    XkbLayoutSource layout_;
    XTestInjector injector_;
    KeycodeKeyboard keyboard_;
};

}  // namespace lk
