#pragma once
// The ways of typing into a Linux desktop, as one table. The command line's names, their help,
// the manual page's list (checked against the table by a test), the order the automatic choice
// tries them in, how each is probed and how it is opened all come from its rows.
//
// Adding a route means a row in KeyboardRoutes() and a folder of its own under platform/ for
// what it types through; nothing else chooses.

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/linux_backends.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/route_probes.h"

namespace lk {

// What a route's opener fills, and what it may ask.
struct RouteOpening {
    LinuxPlatform::Backends& backends;
    const LinuxPlatformOptions& options;
    IRouteProbes& probes;
};

struct KeyboardRouteRow {
    KeyboardRoute route;
    // Its name for --keyboard-backend.
    std::string name;
    // Where it works, for --help.
    std::string where;
    // It types through the Wayland compositor: the automatic choice tries it on a Wayland session
    // whose compositor answers.
    bool onCompositor = false;
    // Whether the session may offer it, without side effects. Null for the last resort, which
    // the automatic choice opens when nothing before it opened, so that its failure says what is
    // missing.
    bool (*probe)(IRouteProbes& probes) = nullptr;
    // Opens it into the platform; false when its way turns out not to be there. Throws
    // PlatformError when the way is there but cannot work, and where the row has no `absent`
    // text, when `forced` and the way is not there.
    bool (*open)(RouteOpening& opening, bool forced) = nullptr;
    // What the route cannot do wherever it is taken, for the user; its opener adds what it finds
    // missing (a window list, lock lights).
    std::string limitation{};
    // Forced, and the way is not there.
    std::string absent{};
    // Forced, and the compositor does not answer; empty where the opener says so itself.
    std::string noCompositor{};
    // When the automatic choice falls back to the last resort: what the user can do to have this
    // route on a desktop that has it but does not give it to this program (empty: nothing).
    std::string (*withheld)(IRouteProbes& probes) = nullptr;
};

// The routes, in the order the automatic choice tries them; the last is the last resort.
const std::vector<KeyboardRouteRow>& KeyboardRoutes();

// Opens a row's route: the row's own opener, or a stand-in where the choice is tested.
using RouteOpener = std::function<bool(const KeyboardRouteRow& row, bool forced)>;

// Opens the route `requested`, or with Automatic the first the session offers, through `open`.
// Returns what the user must be told beside the route's own limitation (empty: nothing). Throws
// PlatformError when no route can type.
std::string OpenKeyboardRoute(KeyboardRoute requested, IRouteProbes& probes,
                              const RouteOpener& open);

}  // namespace lk
