// Prints the keys that are down on the X display in $DISPLAY, one keysym name per line, as the
// server's keymap has them: nothing when every key is up.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "held_keys: cannot open the display\n");
        return 1;
    }
    char keys[32];
    XQueryKeymap(display, keys);
    for (int code = 8; code < 256; ++code) {
        if ((keys[code / 8] & (1 << (code % 8))) != 0) {
            const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
            const char* name = XKeysymToString(symbol);
            std::printf("%s\n", name != nullptr ? name : "?");
        }
    }
    XCloseDisplay(display);
    return 0;
}
