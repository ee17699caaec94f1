#include "platform/linux/xtest_route.h"

#include <cstdlib>

#include "platform/x11/x11_window_services.h"
#include "platform/x11/xtest_keyboard.h"

namespace lk {

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

std::string NoXDisplayMessage(const char* name) {
    std::string which;
    if (name != nullptr) {
        which = name;
    } else if (Set("DISPLAY")) {
        which.append("\"").append(std::getenv("DISPLAY")).append("\" from $DISPLAY");
    } else {
        which = "$DISPLAY is not set";
    }
    std::string message = "cannot open the X display (";
    message.append(which).append(")");
    return message;
}

}  // namespace

void OpenXTest(LinuxPlatform::Backends& backends, const LinuxPlatformOptions& options,
               bool waylandSession) {
    const char* name = options.display.empty() ? nullptr : options.display.c_str();
    backends.x11 = XConnection::Open(name);
    if (backends.x11 == nullptr) {
        std::string message = NoXDisplayMessage(name);
        message.append(waylandSession ? ", and the Wayland compositor offers no way of typing "
                                        "that Larkspur knows"
                                      : ": Larkspur types into the applications of an X11 or "
                                        "Wayland desktop and needs one of them");
        throw PlatformError(message);
    }
    auto keyboard = XTestKeyboard::Create(*backends.x11);
    if (keyboard == nullptr) {
        throw PlatformError(
            "the X server offers no XTest or XKB extension, so keystrokes cannot be typed into "
            "it");
    }
    backends.keyboard = std::move(keyboard);
    backends.windows = std::make_unique<X11WindowServices>(*backends.x11);
    // On an X11 session XTest is the only route, and nothing is worth telling.
    if (waylandSession) {
        backends.description = "typing through XTest on the X display (XWayland)";
        backends.limitation =
            options.keyboard == KeyboardRoute::XTest
                ? "only X11 applications receive the IDs (--keyboard-backend xtest)"
                : "only X11 applications receive the IDs: the Wayland compositor offers no way "
                  "of typing into its own applications that Larkspur knows";
    }
}

}  // namespace lk
