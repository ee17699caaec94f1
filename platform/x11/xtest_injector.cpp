/*
 * Queues fake key events through XTest and reads key state back from the server, shifting evdev
 * codes to X keycodes by kEvdevOffset.
 */
#include "platform/x11/xtest_injector.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/xkb/xkb_keymap.h"

namespace lk {

bool XTestInjector::SendKey(unsigned evdevCode, bool down) {
    XTestFakeKeyEvent(display_, evdevCode + kEvdevOffset, down ? True : False, CurrentTime);
    return true;
}

bool XTestInjector::IsDown(unsigned evdevCode) {
    const unsigned keycode = evdevCode + kEvdevOffset;
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    // One bit per keycode: keycode 38 is bit 6 of byte 4. The bound is tested first to keep the
    // index within 32 bytes.
    return keycode < 256 && (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

void XTestInjector::Flush() {
    XFlush(display_);
}

}  // namespace lk
