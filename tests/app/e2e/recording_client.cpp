// A plain X client that records what it is typed: one line per key press,
//   press <keysym name> state=<modifier mask, hex> bytes=<the bytes it types, hex>
//   keycode=<keycode> at=<wall-clock nanoseconds when it came>
// and, after each batch of presses, "text: " with everything typed so far ("\r" and "\n"
// written as such, other control bytes as \xNN; Control+Return types a line feed, as in Windows
// edit controls), and "chars: " with the characters of the keysyms pressed so far in UTF-8
// (beyond Latin-1 too, which the bytes cannot show; control characters as in "text: "). Each
// line feed also ends a line, logged as "line: <the line>". Its window has the
// title and class it is given and asks for the focus when mapped. Usage: recording_client <title>
// <class> <log file>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// As Escaped, with the bytes of characters beyond ASCII kept.
std::string EscapedControls(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        out += c >= 0x80 ? std::string(1, static_cast<char>(c))
                         : Escaped(std::string(1, static_cast<char>(c)));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <title> <class> <log file> [expected length]\n", argv[0]);
        return 2;
    }
    const std::size_t expected = argc == 5 ? std::strtoul(argv[4], nullptr, 10) : 0;
    bool complete = false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "recording_client: cannot open the display\n");
        return 1;
    }
    std::FILE* log = std::fopen(argv[3], "w");
    if (log == nullptr) {
        std::perror("recording_client");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 200, 200, 400, 150, 1,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, argv[1]);
    const std::string title = argv[1];
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XClassHint hint{argv[2], argv[2]};
    XSetClassHint(display, window, &hint);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(display, window, &wmHints);
    XSelectInput(display, window, KeyPressMask | ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    XFlush(display);

    const GC gc = XCreateGC(display, window, 0, nullptr);
    std::string text;
    std::string chars;
    std::size_t lineStart = 0;
    bool changed = false;
    std::fprintf(log, "ready 0x%lx\n", window);
    std::fflush(log);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == MapNotify) {
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
            } else if (event.type == MappingNotify) {
                // As Xlib asks of every client: the keymap changed, take the new one.
                XRefreshKeyboardMapping(&event.xmapping);
            } else if (event.type == KeyPress) {
                char bytes[32] = {};
                KeySym keysym = NoSymbol;
                const int count = XLookupString(&event.xkey, bytes, sizeof bytes, &keysym, nullptr);
                const char* name = XKeysymToString(keysym);
                std::fprintf(log, "press %s state=0x%x bytes=", name != nullptr ? name : "?",
                             event.xkey.state);
                for (int i = 0; i < count; ++i) {
                    std::fprintf(log, "%02x", static_cast<unsigned char>(bytes[i]));
                }
                const auto pressedAt = std::chrono::system_clock::now().time_since_epoch();
                std::fprintf(
                    log, " keycode=%u at=%lld\n", event.xkey.keycode,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(pressedAt).count()));
                if (keysym == XK_Return && (event.xkey.state & ControlMask) != 0) {
                    text += '\n';
                    chars += '\n';
                } else {
                    text.append(bytes, static_cast<std::size_t>(count));
                    char utf8[8] = {};
                    if (xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), utf8, sizeof utf8) >
                        1) {
                        chars += utf8;
                    }
                }
                if (keysym == XK_Return && (event.xkey.state & ControlMask) != 0) {
                    std::fprintf(log, "line: %s\n", Escaped(text.substr(lineStart)).c_str());
                    lineStart = text.size();
                }
                changed = true;
                if (expected != 0 && !complete && text.size() >= expected) {
                    complete = true;
                    const auto now = std::chrono::system_clock::now().time_since_epoch();
                    std::fprintf(
                        log, "complete %lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                    std::fflush(log);
                }
            }
            if (event.type == Expose || event.type == KeyPress) {
                // The last line typed, so a screenshot shows what arrived.
                const auto lastBreak =
                    text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
                const std::string shown = Escaped(text.substr(
                    lastBreak == std::string::npos || text.size() < 2 ? 0 : lastBreak + 1));
                XClearWindow(display, window);
                XDrawString(display, window, gc, 10, 20, title.c_str(),
                            static_cast<int>(title.size()));
                XDrawString(display, window, gc, 10, 50, shown.c_str(),
                            static_cast<int>(shown.size()));
            }
        }
        if (changed) {
            std::fprintf(log, "text: %s\n", Escaped(text).c_str());
            std::fprintf(log, "chars: %s\n", EscapedControls(chars).c_str());
            changed = false;
        }
        std::fflush(log);
        pollfd entry{ConnectionNumber(display), POLLIN, 0};
        if (poll(&entry, 1, 1000) < 0) {
            break;
        }
        if ((entry.revents & (POLLHUP | POLLERR)) != 0) {
            break;
        }
    }
    std::fclose(log);
    XCloseDisplay(display);
    return 0;
}
