// Types one key on the X display in $DISPLAY through the XTest extension, as a user would: the
// pointer moves to (x, y) first, so the key reaches the window there.
// Usage: xtest_key <x> <y> <keysym name, such as Escape>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <x> <y> <keysym>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xtest_key: cannot open the display\n");
        return 1;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "xtest_key: the display has no XTest extension\n");
        XCloseDisplay(display);
        return 1;
    }
    const KeySym keysym = XStringToKeysym(argv[3]);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        std::fprintf(stderr, "xtest_key: no key for %s\n", argv[3]);
        XCloseDisplay(display);
        return 1;
    }
    XTestFakeMotionEvent(display, -1, std::atoi(argv[1]), std::atoi(argv[2]), CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
