#pragma once
// The keyboard on an X11 desktop: the one keycode keyboard, with key events through the XTest
// extension, the layout from XKB (XkbLayoutSource), characters the active group lacks on lent
// keycodes (KeycodeLender), and no pacing: the server reads every event.

#include <memory>

#include "platform/keycode/keycode_keyboard.h"
#include "platform/x11/keycode_lender.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/xkb_layout_source.h"
#include "platform/x11/xtest_injector.h"
#include "platform/xkb/layout_keys.h"

namespace lk {

// The parts the keyboard types through, made before it and gone after it. Lent keycodes are
// returned last, once nothing can press them any more.
struct XTestKeyboardParts {
    XTestKeyboardParts(XConnection& connection, int xkbEventBase, int deviceId);

    KeycodeLender lender;
    XkbLayoutSource layout;
    XTestInjector injector;
};

class XTestKeyboard final : private XTestKeyboardParts, public KeycodeKeyboard {
public:
    // Null when the server lacks XTest or XKB. `connection` must outlive the keyboard.
    static std::unique_ptr<XTestKeyboard> Create(XConnection& connection);

    // The keys of the active group as the server has them now.
    LayoutKeys Keys();

private:
    XTestKeyboard(XConnection& connection, int xkbEventBase, int deviceId);
};

}  // namespace lk
