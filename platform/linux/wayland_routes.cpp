#include "platform/linux/wayland_routes.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/keycode/gnome_input_sources.h"
#include "platform/keycode/kde_keyboard_layouts.h"
#include "platform/keycode/keycode_keyboard.h"
#include "platform/remote_desktop/remote_desktop_injector.h"
#include "platform/uinput/keyboard_lights.h"
#include "platform/uinput/led_layout_source.h"
#include "platform/uinput/uinput_access.h"
#include "platform/uinput/uinput_keyboard.h"
#include "platform/wayland/fake_input_injector.h"
#include "platform/wayland/kwin_layout.h"
#include "platform/wayland/plasma_window_services.h"
#include "platform/wayland/toplevel_window_services.h"
#include "platform/wayland/virtual_keyboard.h"

namespace lk {

namespace {

// Whether XWayland's display ($DISPLAY) takes connections.
bool XWaylandReachable() {
    const char* display = std::getenv("DISPLAY");
    // A DISPLAY that is set proves little, since the variable can outlast its server, so a
    // connection is really opened. Unset or empty answers false without trying.
    return display != nullptr && *display != '\0' && XConnection::Open(nullptr) != nullptr;
}

// Adds to what the user is told the route cannot do, after what its row says.
void AddLimitation(LinuxPlatform::Backends& backends, const char* text) {
    backends.limitation.append(backends.limitation.empty() ? "" : "; ").append(text);
}

// The compositor's keymap, once its seat has a keyboard: mutter makes the keyboard of a remote
// desktop session at its first key, and tells its clients a moment later.
std::unique_ptr<CompositorKeymap> WaitForCompositorKeymap(WaylandConnection& connection) {
    // The steady clock keeps the two seconds true when the system time is changed. The deadline is
    // looked at only after an attempt, so there is at least one, and with pauses of 50 ms there
    // are about 40 at most. The caller is blocked meanwhile, and gets null when the time runs out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (true) {
        auto keymap = CompositorKeymap::Create(connection);
        if (keymap != nullptr || std::chrono::steady_clock::now() > deadline) {
            return keymap;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

// The wlroots route; false when the compositor does not offer it.
bool OpenVirtualKeyboard(LinuxPlatform::Backends& backends) {
    std::unique_ptr<VirtualKeyboard> keyboard;
    try {
        keyboard =
            VirtualKeyboard::Create(*backends.wayland, VirtualKeyboard::Pacing{}, backends.notices);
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
        AddLimitation(backends,
                      "the compositor offers no window list (zwlr_foreign_toplevel_manager_v1): "
                      "window targeting finds no window");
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
    backends.activeGroup = std::make_unique<KdeKeyboardLayouts>(*backends.layout);
    backends.keyboard = std::make_unique<KeycodeKeyboard>(
        *backends.activeGroup, *injector, KeycodeKeyboard::Options{.notices = &backends.notices});
    backends.injector = std::move(injector);
    auto windows = std::make_unique<PlasmaWindowServices>(*backends.wayland);
    backends.description =
        "typing through KWin's fake input (org_kde_kwin_fake_input) on the keys of the user's "
        "layout";
    if (windows->Available()) {
        backends.description += ", windows from Plasma's window list";
    } else {
        AddLimitation(backends,
                      "KWin grants no window list (org_kde_plasma_window_management): window "
                      "targeting finds no window");
    }
    backends.windows = std::move(windows);
    backends.wayland->StartReading();
    backends.barOnWayland = !XWaylandReachable();
    return true;
}

// GNOME: its remote desktop portal, or mutter's own interface; false when neither is there.
bool OpenRemoteDesktop(LinuxPlatform::Backends& backends) {
    const auto tokenFile = RestoreTokenStore::DefaultPath();
    const std::optional<RestoreTokenStore> tokens =
        tokenFile ? std::optional<RestoreTokenStore>(*tokenFile) : std::nullopt;
    std::unique_ptr<RemoteDesktopInjector> injector;
    try {
        injector = RemoteDesktopInjector::Open(tokens ? &*tokens : nullptr, backends.notices);
    } catch (const std::runtime_error& error) {
        throw PlatformError(error.what());
    }
    if (injector == nullptr) {
        return false;
    }
    backends.compositorKeymap = WaitForCompositorKeymap(*backends.wayland);
    if (backends.compositorKeymap == nullptr) {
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
    // mutter tells the lock state only to the window with the focus, but lights it on every
    // keyboard of the seat; without a keyboard that has lights, a Caps Lock set by the user
    // stays unknown.
    auto lights = std::make_unique<KeyboardLights>();
    if (!lights->Lit()) {
        AddLimitation(
            backends,
            "no keyboard with lock lights shows the lock state, so Caps Lock must be off");
    }
    backends.lights = std::move(lights);
    backends.layout =
        std::make_unique<LedLayoutSource>(*backends.compositorKeymap, *backends.lights);
    // The group in force from the input sources GNOME's shell keeps; without them, only while
    // our bar has the focus.
    backends.activeGroup = GnomeInputSources::Create(*backends.layout);
    backends.keyboard = std::make_unique<KeycodeKeyboard>(
        backends.activeGroup ? *backends.activeGroup : *backends.layout, *injector,
        KeycodeKeyboard::Options{.notices = &backends.notices});
    backends.windows = std::make_unique<ToplevelWindowServices>(*backends.wayland);
    backends.injector = std::move(injector);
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
        WaylandConnection& connection = *backends.wayland;
        const auto compositorKeymap = [&connection]() -> std::unique_ptr<ILayoutSource> {
            return CompositorKeymap::Create(connection);
        };
        keyboard =
            UinputKeyboard::Open(compositorKeymap, path, IsKWin(connection), backends.notices);
    } catch (const UinputError& error) {
        if (forced) {
            throw PlatformError(error.what());
        }
        backends.notices.Report({NoticeKind::kRouteChosen, error.what()});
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
        AddLimitation(
            backends,
            "a uinput keyboard knows no windows, and the compositor offers no window list "
            "(zwlr_foreign_toplevel_manager_v1): window targeting is not supported");
    }
    backends.keyboard = std::move(keyboard);
    backends.windows = std::move(windows);
    backends.wayland->StartReading();
    backends.barOnWayland = !XWaylandReachable();
    return true;
}

// A const at namespace scope is private to its source file by default; the extern declaration in
// the included header is what lets other files link to it.
const char* const kFakeInputGrant =
    "KWin grants it to the program an installed desktop entry names (X-KDE-Wayland-Interfaces), "
    "/usr/bin/larkspur for the package's";

// KWin announces Plasma's shell to every client, fake input only to those it grants it.
bool IsKWin(const WaylandConnection& connection) {
    return connection.Find("org_kde_plasma_shell") != nullptr;
}

}  // namespace lk
