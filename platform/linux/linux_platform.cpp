#include "platform/linux/linux_platform.h"

#include <cstdlib>

#include "platform/linux/linux_backends.h"
#include "platform/linux/wayland_routes.h"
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

std::unique_ptr<LinuxPlatform> OpenLinuxPlatform(const LinuxPlatformOptions& options,
                                                 INotices& notices);

}  // namespace

bool ParseKeyboardRoute(const std::string& name, KeyboardRoute& route) {
    if (name == "auto") {
        route = KeyboardRoute::Automatic;
    } else if (name == "virtual-keyboard") {
        route = KeyboardRoute::VirtualKeyboard;
    } else if (name == "fake-input") {
        route = KeyboardRoute::FakeInput;
    } else if (name == "remote-desktop") {
        route = KeyboardRoute::RemoteDesktop;
    } else if (name == "xtest") {
        route = KeyboardRoute::XTest;
    } else if (name == "uinput") {
        route = KeyboardRoute::Uinput;
    } else {
        return false;
    }
    return true;
}

LinuxPlatform::LinuxPlatform(std::unique_ptr<Backends> backends) : backends_(std::move(backends)) {}

LinuxPlatform::~LinuxPlatform() = default;

Platform LinuxPlatform::Parts(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit) {
    return Platform{
        .keyboard = backends_->keyboard.get(),
        .windowServices = backends_->windows.get(),
        .clock = &backends_->clock,
        .readerDriver = &backends_->reader,
        .statusDisplay = &statusDisplay,
        .dialogToolkit = &dialogToolkit,
        .smartCard = &backends_->smartCard,
        .notices = &backends_->notices,
    };
}

const std::string& LinuxPlatform::Description() const {
    return backends_->description;
}

const std::string& LinuxPlatform::Limitation() const {
    return backends_->limitation;
}

bool LinuxPlatform::BarOnWayland() const {
    return backends_->barOnWayland;
}

std::unique_ptr<LinuxPlatform> MakeLinuxPlatform(const LinuxPlatformOptions& options,
                                                 INotices& notices) {
    auto platform = OpenLinuxPlatform(options, notices);
    for (const std::string& line : {platform->Description(), platform->Limitation()}) {
        if (!line.empty()) {
            notices.Report({NoticeKind::kRouteChosen, line});
        }
    }
    return platform;
}

namespace {

std::unique_ptr<LinuxPlatform> OpenLinuxPlatform(const LinuxPlatformOptions& options,
                                                 INotices& notices) {
    auto backends = std::make_unique<LinuxPlatform::Backends>(options.serial, notices);
    const bool waylandSession = Set("WAYLAND_DISPLAY");
    const KeyboardRoute route = options.keyboard;
    const bool automatic = route == KeyboardRoute::Automatic;
    bool ungrantedOnKWin = false;
    if ((automatic && waylandSession) || route == KeyboardRoute::VirtualKeyboard ||
        route == KeyboardRoute::FakeInput || route == KeyboardRoute::RemoteDesktop ||
        route == KeyboardRoute::Uinput) {
        backends->wayland = WaylandConnection::Connect();
        if (route == KeyboardRoute::Uinput) {
            OpenUinput(*backends, true);
            return std::make_unique<LinuxPlatform>(std::move(backends));
        }
        if (backends->wayland == nullptr && !automatic) {
            throw PlatformError("cannot connect to the Wayland compositor ($WAYLAND_DISPLAY)");
        }
        if (backends->wayland != nullptr) {
            if ((automatic || route == KeyboardRoute::VirtualKeyboard) &&
                OpenVirtualKeyboard(*backends)) {
                return std::make_unique<LinuxPlatform>(std::move(backends));
            }
            if (route == KeyboardRoute::VirtualKeyboard) {
                throw PlatformError(
                    "the Wayland compositor offers no virtual keyboard "
                    "(zwp_virtual_keyboard_manager_v1)");
            }
            if ((automatic || route == KeyboardRoute::FakeInput) && OpenFakeInput(*backends)) {
                return std::make_unique<LinuxPlatform>(std::move(backends));
            }
            if (route == KeyboardRoute::FakeInput) {
                throw PlatformError(std::string("the Wayland compositor grants no fake input "
                                                "(org_kde_kwin_fake_input): ") +
                                    kFakeInputGrant);
            }
            if ((automatic || route == KeyboardRoute::RemoteDesktop) &&
                OpenRemoteDesktop(*backends)) {
                return std::make_unique<LinuxPlatform>(std::move(backends));
            }
            if (route == KeyboardRoute::RemoteDesktop) {
                throw PlatformError(
                    "the session bus offers neither the desktop portal's remote desktop "
                    "(org.freedesktop.portal.RemoteDesktop) nor mutter's "
                    "(org.gnome.Mutter.RemoteDesktop)");
            }
            if (OpenUinput(*backends, false)) {
                return std::make_unique<LinuxPlatform>(std::move(backends));
            }
        }
        ungrantedOnKWin = backends->wayland != nullptr && IsKWin(*backends->wayland);
        backends->wayland.reset();
    }
    if (!ungrantedOnKWin) {
        OpenXTest(*backends, options, waylandSession);
        return std::make_unique<LinuxPlatform>(std::move(backends));
    }
    const std::string hint =
        std::string("KWin grants this program no fake input: ") + kFakeInputGrant;
    try {
        OpenXTest(*backends, options, waylandSession);
    } catch (const PlatformError& error) {
        throw PlatformError(std::string(error.what()) + "; " + hint);
    }
    backends->limitation += "; " + hint;
    return std::make_unique<LinuxPlatform>(std::move(backends));
}

}  // namespace

}  // namespace lk
