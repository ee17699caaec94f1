#include "platform/linux/keyboard_routes.h"

#include <algorithm>

#include "platform/linux/wayland_routes.h"
#include "platform/linux/xtest_route.h"

namespace lk {
namespace {

const char* const kNoCompositor = "cannot connect to the Wayland compositor ($WAYLAND_DISPLAY)";
const char* const kAutomaticWhere =
    "the compositor's own way on Wayland, else uinput where /dev/uinput is writable, else xtest";

}  // namespace

const std::vector<KeyboardRouteRow>& KeyboardRoutes() {
    static const std::vector<KeyboardRouteRow> routes = {
        {
            .route = KeyboardRoute::VirtualKeyboard,
            .name = "virtual-keyboard",
            .where = "Wayland, wlroots compositors such as sway",
            .onCompositor = true,
            .probe =
                [](IRouteProbes& probes) {
                    return probes.Announced("zwp_virtual_keyboard_manager_v1");
                },
            .open = [](RouteOpening& opening,
                       bool /*forced*/) { return OpenVirtualKeyboard(opening.backends); },
            .absent = "the Wayland compositor offers no virtual keyboard "
                      "(zwp_virtual_keyboard_manager_v1)",
            .noCompositor = kNoCompositor,
        },
        {
            .route = KeyboardRoute::FakeInput,
            .name = "fake-input",
            .where = "Wayland, KDE Plasma's KWin",
            .onCompositor = true,
            // KWin announces fake input only to the programs it grants it.
            .probe =
                [](IRouteProbes& probes) { return probes.Announced("org_kde_kwin_fake_input"); },
            .open = [](RouteOpening& opening,
                       bool /*forced*/) { return OpenFakeInput(opening.backends); },
            .limitation = "a text with a character the keyboard layouts have no key for is not "
                          "typed, and the character named",
            .absent = std::string("the Wayland compositor grants no fake input "
                                  "(org_kde_kwin_fake_input): ") +
                      kFakeInputGrant,
            .noCompositor = kNoCompositor,
            // KWin announces Plasma's shell to every client.
            .withheld =
                [](IRouteProbes& probes) {
                    return probes.Announced("org_kde_plasma_shell")
                               ? std::string("KWin grants this program no fake input: ") +
                                     kFakeInputGrant
                               : std::string();
                },
        },
        {
            .route = KeyboardRoute::RemoteDesktop,
            .name = "remote-desktop",
            .where = "Wayland, GNOME",
            .onCompositor = true,
            // Both are started on demand where they are installed.
            .probe =
                [](IRouteProbes& probes) {
                    return probes.BusNameServed("org.freedesktop.portal.Desktop") ||
                           probes.BusNameServed("org.gnome.Mutter.RemoteDesktop");
                },
            .open = [](RouteOpening& opening,
                       bool /*forced*/) { return OpenRemoteDesktop(opening.backends); },
            .limitation =
                "GNOME offers no window list to other programs: window targeting finds no window",
            .absent = "the session bus offers neither the desktop portal's remote desktop "
                      "(org.freedesktop.portal.RemoteDesktop) nor mutter's "
                      "(org.gnome.Mutter.RemoteDesktop)",
            .noCompositor = kNoCompositor,
        },
        {
            .route = KeyboardRoute::Uinput,
            .name = "uinput",
            .where = "any Wayland compositor, through a keyboard of our own in the kernel; needs "
                     "write access to /dev/uinput",
            .onCompositor = true,
            .probe = [](IRouteProbes& probes) { return probes.UinputWritable(); },
            // Forced, the opener says what is missing: the file's access before the compositor.
            .open =
                [](RouteOpening& opening, bool forced) {
                    opening.probes.CompositorReachable();
                    return OpenUinput(opening.backends, forced);
                },
        },
        {
            .route = KeyboardRoute::XTest,
            .name = "xtest",
            .where = "X11 or XWayland",
            .open =
                [](RouteOpening& opening, bool /*forced*/) {
                    // Typing into X, the program needs nothing of the compositor.
                    opening.backends.wayland.reset();
                    OpenXTest(opening.backends, opening.options, opening.probes.WaylandSession());
                    return true;
                },
        },
    };
    return routes;
}

std::string OpenKeyboardRoute(KeyboardRoute requested, IRouteProbes& probes,
                              const RouteOpener& open) {
    const auto& routes = KeyboardRoutes();
    if (requested != KeyboardRoute::Automatic) {
        const auto& row =
            *std::find_if(routes.begin(), routes.end(),
                          [requested](const auto& each) { return each.route == requested; });
        if (!row.noCompositor.empty() && !probes.CompositorReachable()) {
            throw PlatformError(row.noCompositor);
        }
        if (!open(row, true)) {
            throw PlatformError(row.absent);
        }
        return {};
    }
    std::string withheld;
    const KeyboardRouteRow& lastResort = routes.back();
    for (const auto& row : routes) {
        if (&row == &lastResort) {
            break;
        }
        if (row.onCompositor && !(probes.WaylandSession() && probes.CompositorReachable())) {
            continue;
        }
        if (row.probe(probes) && open(row, false)) {
            return {};
        }
        const std::string hint = row.withheld != nullptr ? row.withheld(probes) : "";
        if (!hint.empty()) {
            withheld.append(withheld.empty() ? "" : "; ").append(hint);
        }
    }
    try {
        open(lastResort, false);
    } catch (const PlatformError& error) {
        if (withheld.empty()) {
            throw;
        }
        throw PlatformError(std::string(error.what()) + "; " + withheld);
    }
    return withheld;
}

bool ParseKeyboardRoute(const std::string& name, KeyboardRoute& route) {
    if (name == "auto") {
        route = KeyboardRoute::Automatic;
        return true;
    }
    for (const auto& row : KeyboardRoutes()) {
        if (row.name == name) {
            route = row.route;
            return true;
        }
    }
    return false;
}

std::string KeyboardRouteHelp() {
    std::string help = "how keystrokes reach the applications: ";
    for (const auto& row : KeyboardRoutes()) {
        help.append(row.name).append(" (").append(row.where).append("), ");
    }
    return help.append("or auto (default: ").append(kAutomaticWhere).append(")");
}

}  // namespace lk
