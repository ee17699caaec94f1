// Shows and sets the keyboard state of the X display in $DISPLAY as a user's lock keys and group
// switch would: "--group N" locks group N (from 0), "--lock MASK" and "--unlock MASK" lock and
// unlock modifiers (hex: 0x2 Lock, 0x1 Shift, 0x10 Num Lock on most keymaps). Then prints
// "group=N locked=0xMM".
// Usage: xkb_state [--group N] [--lock MASK] [--unlock MASK]

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xkb_state: cannot open the display\n");
        return 1;
    }
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "xkb_state: the display has no XKB extension\n");
        return 1;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const auto value = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 0));
        if (option == "--group") {
            XkbLockGroup(display, XkbUseCoreKbd, value);
        } else if (option == "--lock") {
            XkbLockModifiers(display, XkbUseCoreKbd, value, value);
        } else if (option == "--unlock") {
            XkbLockModifiers(display, XkbUseCoreKbd, value, 0);
        } else {
            std::fprintf(stderr, "usage: %s [--group N] [--lock MASK] [--unlock MASK]\n", argv[0]);
            return 2;
        }
    }
    XSync(display, False);
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    std::printf("group=%u locked=0x%02x\n", static_cast<unsigned>(state.locked_group),
                static_cast<unsigned>(state.locked_mods));
    XCloseDisplay(display);
    return 0;
}
