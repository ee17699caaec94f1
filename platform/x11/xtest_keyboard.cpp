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
    return keyboard->layout_.HasKeymap() ? std::move(keyboard) : nullptr;
}

XTestKeyboard::XTestKeyboard(XConnection& connection, int xkbEventBase, int deviceId)
    : lender_(connection.display()),
      layout_(connection, xkbEventBase, deviceId, lender_),
      injector_(connection.display()),
      keyboard_(layout_, injector_,
                KeycodeKeyboard::Options{.eventSpacing = std::chrono::microseconds(0),
                                         .loans = &lender_}) {}

void XTestKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) {
    keyboard_.keybd_event(vk, scan, flags, extraInfo);
}

SHORT XTestKeyboard::GetKeyState(int vk) {
    return keyboard_.GetKeyState(vk);
}

SHORT XTestKeyboard::VkKeyScanA(char ch) {
    return keyboard_.VkKeyScanA(ch);
}

UINT XTestKeyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    return keyboard_.MapVirtualKeyA(code, mapType);
}

bool XTestKeyboard::TypeCharacter(char32_t character) {
    return keyboard_.TypeCharacter(character);
}

LayoutKeys XTestKeyboard::Keys() {
    const LayoutState state = layout_.Current();
    return state.keymap ? LayoutKeys(state.keymap.get(), state.group) : LayoutKeys();
}

}  // namespace lk
