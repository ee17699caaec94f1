// Types one key on the X display in $DISPLAY through the XTest extension, as a user would: the
// pointer moves to (x, y) first, so the key reaches the window there.
// Usage: xtest_key <x> <y> <keysym name, such as Escape>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

bool ParseCoordinate(const char* text, int& value) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc{} && stop == end;
}

}  // namespace

int main(int argc, char** argv) {
    int x = 0;
    int y = 0;
    if (argc != 4 || !ParseCoordinate(argv[1], x) || !ParseCoordinate(argv[2], y)) {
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
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
