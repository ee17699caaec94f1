/*
 * Builds the X11 keyboard step by step: XTest, XKB, the xkbcommon setup, the core keyboard device
 * and a readable keymap must all be there, or Create returns null. The parts sit in a base class
 * constructed before KeycodeKeyboard, which is given references to them.
 */
#include "platform/x11/xtest_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <chrono>

namespace lk {

std::unique_ptr<XTestKeyboard> XTestKeyboard::Create(XConnection& connection) {
    Display* display = connection.display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 1;
    int minor = 0;
    if (XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == 0) {
        return nullptr;
    }
    int opcode = 0;
    int xkbEventBase = 0;
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &xkbEventBase, &errorBase, &major, &minor)) {
        return nullptr;
    }
    xcb_connection_t* xcb = XGetXCBConnection(display);
    // xkbcommon-x11 speaks XCB, so it works on the XCB connection beneath the Xlib display. This
    // setup must come before the device and keymap calls.
    if (xkb_x11_setup_xkb_extension(
            xcb, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
        return nullptr;
    }
    const int deviceId = xkb_x11_get_core_keyboard_device_id(xcb);
    if (deviceId < 0) {
        return nullptr;
    }
    auto keyboard =
        std::unique_ptr<XTestKeyboard>(new XTestKeyboard(connection, xkbEventBase, deviceId));
    // The keymap is null until Current() has run, so this test relies on the layout having been
    // read during construction.
    return keyboard->layout.HasKeymap() ? std::move(keyboard) : nullptr;
}

// Members are built in declaration order: the lender must precede the layout, which keeps a
// reference to it.
XTestKeyboardParts::XTestKeyboardParts(XConnection& connection, int xkbEventBase, int deviceId)
    : lender(connection.display()),
      layout(connection, xkbEventBase, deviceId, lender),
      injector(connection.display()) {}

XTestKeyboard::XTestKeyboard(XConnection& connection, int xkbEventBase, int deviceId)
    : XTestKeyboardParts(connection, xkbEventBase, deviceId),
      KeycodeKeyboard(layout, injector,
                      KeycodeKeyboard::Options{.eventSpacing = std::chrono::microseconds(0),
                                               .loans = &lender}) {}

LayoutKeys XTestKeyboard::Keys() {
    const LayoutState state = layout.Current();
    // The local state keeps the keymap referenced while the keys are built from it; without a
    // keymap the result is a default LayoutKeys.
    return state.keymap ? LayoutKeys(state.keymap.get(), state.group) : LayoutKeys();
}

}  // namespace lk
