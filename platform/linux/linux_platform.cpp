#include "platform/linux/linux_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "platform/std/steady_clock.h"
#include "platform/uinput/uinput_access.h"
#include "platform/uinput/uinput_keyboard.h"
#include "platform/wayland/compositor_keymap.h"
#include "platform/wayland/fake_input_injector.h"
#include "platform/wayland/keycode_keyboard.h"
#include "platform/wayland/kwin_layout.h"
#include "platform/wayland/plasma_window_services.h"
#include "platform/wayland/remote_desktop_injector.h"
#include "platform/wayland/toplevel_window_services.h"
#include "platform/wayland/virtual_keyboard.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/x11/x11_window_services.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/xtest_keyboard.h"

namespace lk {

struct LinuxPlatform::Backends {
    explicit Backends(const SerialRoots& serial) : reader(serial, &portAccess) {}

    // The connections go last, after the keyboard and windows that use them.
    std::unique_ptr<XConnection> x11;
    std::unique_ptr<WaylandConnection> wayland;
    // What the keycode routes' keyboard presses keys through and reads the layout from.
    std::unique_ptr<IKeyInjector> injector;
    // The compositor's keymap, where the route's layout source wraps it (KWin's).
    std::unique_ptr<CompositorKeymap> compositorKeymap;
    std::unique_ptr<ILayoutSource> layout;
    std::unique_ptr<IKeyboard> keyboard;
    std::unique_ptr<IWindowServices> windows;
    // Why the module's port cannot be opened goes to the terminal the program was started from.
    PortAccessReport portAccess{std::cerr, "larkspur"};
    SerialReaderDriver reader;
    SteadyClock clock;
    std::string description;
    std::string limitation;
    bool barOnWayland = false;
};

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

// Whether XWayland's display ($DISPLAY) takes connections.
bool XWaylandReachable() {
    return Set("DISPLAY") && XConnection::Open(nullptr) != nullptr;
}

// The wlroots route; false when the compositor does not offer it.
bool OpenVirtualKeyboard(LinuxPlatform::Backends& backends) {
    std::unique_ptr<VirtualKeyboard> keyboard;
    try {
        keyboard = VirtualKeyboard::Create(*backends.wayland, VirtualKeyboard::Pacing{});
    } catch (const std::runtime_error& error) {
        throw PlatformError(error.what());
    }
    if (keyboard == nullptr) {
        return false;
    }
    auto windows = std::make_unique<ToplevelWindowServices>(*backends.wayland);
    backends.description = "typing through the Wayland virtual keyboard (zwp_virtual_keyboard_v1)";
    if (windows->Available()) {
        backends.description += ", windows from the compositor's toplevel list";
    } else {
        backends.limitation =
            "the compositor offers no window list (zwlr_foreign_toplevel_manager_v1): window "
            "targeting finds no window";
    }
    backends.keyboard = std::move(keyboard);
    backends.windows = std::move(windows);
    backends.wayland->StartReading();
    backends.barOnWayland = true;
    return true;
}

// KWin's route; false when KWin does not grant fake input to this program.
bool OpenFakeInput(LinuxPlatform::Backends& backends) {
    auto injector = FakeInputInjector::Create(*backends.wayland);
    if (injector == nullptr) {
        return false;
    }
    backends.compositorKeymap = CompositorKeymap::Create(*backends.wayland);
    if (backends.compositorKeymap == nullptr) {
        throw PlatformError(
            "KWin grants fake input, but its seat has no keyboard whose layout could be read");
    }
    backends.layout = std::make_unique<KWinLayout>(*backends.wayland, *backends.compositorKeymap);
    backends.keyboard = std::make_unique<KeycodeKeyboard>(
        *backends.layout, *injector, KeycodeKeyboard::Options{.notices = &std::cerr});
    backends.injector = std::move(injector);
    auto windows = std::make_unique<PlasmaWindowServices>(*backends.wayland);
    backends.description =
        "typing through KWin's fake input (org_kde_kwin_fake_input) on the keys of the user's "
        "layout";
    backends.limitation =
        "characters the keyboard layout has no key for are left out, and named when they are";
    if (windows->Available()) {
        backends.description += ", windows from Plasma's window list";
    } else {
        backends.limitation +=
            "; KWin grants no window list (org_kde_plasma_window_management): window targeting "
            "finds no window";
    }
    backends.windows = std::move(windows);
    backends.wayland->StartReading();
    backends.barOnWayland = !XWaylandReachable();
    return true;
}

// The compositor's keymap, once its seat has a keyboard: mutter makes the keyboard of a remote
// desktop session at its first key, and tells its clients a moment later.
std::unique_ptr<CompositorKeymap> WaitForCompositorKeymap(WaylandConnection& connection) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (true) {
        auto keymap = CompositorKeymap::Create(connection);
        if (keymap != nullptr || std::chrono::steady_clock::now() > deadline) {
            return keymap;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// GNOME: its remote desktop portal, or mutter's own interface; false when neither is there.
bool OpenRemoteDesktop(LinuxPlatform::Backends& backends) {
    const auto tokenFile = RestoreTokenStore::DefaultPath();
    const std::optional<RestoreTokenStore> tokens =
        tokenFile ? std::optional<RestoreTokenStore>(*tokenFile) : std::nullopt;
    std::unique_ptr<RemoteDesktopInjector> injector;
    try {
        injector = RemoteDesktopInjector::Open(tokens ? &*tokens : nullptr, std::cerr);
    } catch (const std::runtime_error& error) {
        throw PlatformError(error.what());
    }
    if (injector == nullptr) {
        return false;
    }
    auto layout = WaitForCompositorKeymap(*backends.wayland);
    if (layout == nullptr) {
        throw PlatformError(
            "the Wayland compositor tells no keyboard layout (wl_keyboard.keymap), so the keys "
            "for the characters cannot be found");
    }
    backends.description =
        injector->api() == RemoteDesktopInjector::Api::Portal
            ? "typing through the desktop's remote desktop portal "
              "(org.freedesktop.portal.RemoteDesktop), keys from the compositor's layout"
            : "typing through mutter's remote desktop interface (org.gnome.Mutter.RemoteDesktop), "
              "keys from the compositor's layout";
    backends.limitation =
        "GNOME offers no window list to other programs: window targeting finds no window";
    backends.keyboard = std::make_unique<KeycodeKeyboard>(
        *layout, *injector, KeycodeKeyboard::Options{.notices = &std::cerr});
    backends.windows = std::make_unique<ToplevelWindowServices>(*backends.wayland);
    backends.injector = std::move(injector);
    backends.layout = std::move(layout);
    backends.wayland->StartReading();
    backends.barOnWayland = !XWaylandReachable();
    return true;
}

// A keyboard of our own in the kernel, on the compositor's keymap. In auto mode: false when
// /dev/uinput is not writable or the device cannot be made; when `forced`, either is an error.
bool OpenUinput(LinuxPlatform::Backends& backends, bool forced) {
    const std::string path = UinputPath();
    const std::string problem = UinputAccessProblem(path);
    if (!problem.empty()) {
        if (forced) {
            throw PlatformError(problem);
        }
        return false;
    }
    if (backends.wayland == nullptr) {
        throw PlatformError(
            "cannot connect to the Wayland compositor ($WAYLAND_DISPLAY): the uinput keyboard "
            "types on the keyboard layout the compositor tells");
    }
    std::unique_ptr<UinputKeyboard> keyboard;
    try {
        keyboard = UinputKeyboard::Open(*backends.wayland, path, std::cerr);
    } catch (const UinputError& error) {
        if (forced) {
            throw PlatformError(error.what());
        }
        std::cerr << "larkspur: " << error.what() << "\n";
        return false;
    }
    if (keyboard == nullptr) {
        if (forced) {
            throw PlatformError(
                "the Wayland compositor tells no keyboard layout (wl_keyboard.keymap), which the "
                "uinput keyboard types on");
        }
        return false;
    }
    auto windows = std::make_unique<ToplevelWindowServices>(*backends.wayland);
    backends.description =
        "typing through a uinput keyboard (" + path + ") on the compositor's keyboard layout";
    if (windows->Available()) {
        backends.description += ", windows from the compositor's toplevel list";
    } else {
        backends.limitation =
            "a uinput keyboard knows no windows, and the compositor offers no window list "
            "(zwlr_foreign_toplevel_manager_v1): window targeting is not supported";
    }
    backends.keyboard = std::move(keyboard);
    backends.windows = std::move(windows);
    backends.wayland->StartReading();
    backends.barOnWayland = !XWaylandReachable();
    return true;
}

constexpr const char* kFakeInputGrant =
    "KWin grants it to the program an installed desktop entry names (X-KDE-Wayland-Interfaces), "
    "/usr/bin/larkspur for the package's";

// KWin announces Plasma's shell to every client, fake input only to those it grants it.
bool IsKWin(const WaylandConnection& connection) {
    const auto& interfaces = connection.interfaces();
    return std::find(interfaces.begin(), interfaces.end(), "org_kde_plasma_shell") !=
           interfaces.end();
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

std::unique_ptr<LinuxPlatform> MakeLinuxPlatform(const LinuxPlatformOptions& options) {
    auto backends = std::make_unique<LinuxPlatform::Backends>(options.serial);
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

}  // namespace lk
