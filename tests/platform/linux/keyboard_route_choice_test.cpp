// The route choice on stand-in sessions: what each desktop announces, which bus names it serves,
// whether uinput is writable and an X display there. The stand-in openers open what the session
// has, so the tests see which routes the choice opened, in what order, and what it told.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/linux/keyboard_routes.h"

namespace lk {
namespace {

struct Session {
    bool waylandDisplaySet = false;
    bool compositor = false;
    std::set<std::string, std::less<>> interfaces{};
    std::set<std::string, std::less<>> busNames{};
    bool uinputWritable = false;
    bool xDisplay = false;
    // Routes the session seems to offer whose opening fails half-way all the same (fake input
    // announced but the compositor drops our first request, a portal without a keyboard).
    std::set<KeyboardRoute> failing{};
};

const std::set<std::string, std::less<>> kSway = {"wl_seat", "zwp_virtual_keyboard_manager_v1",
                                                  "zwlr_foreign_toplevel_manager_v1"};
const std::set<std::string, std::less<>> kKWinGranted = {
    "wl_seat", "org_kde_plasma_shell", "org_kde_kwin_fake_input", "org_kde_kwin_keystate"};
const std::set<std::string, std::less<>> kKWinUngranted = {"wl_seat", "org_kde_plasma_shell"};
const std::set<std::string, std::less<>> kMutter = {"wl_seat", "gtk_shell1"};
const char* const kPortal = "org.freedesktop.portal.Desktop";
const char* const kMutterRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";

class SessionProbes final : public IRouteProbes {
public:
    explicit SessionProbes(const Session& session) : session_(session) {}

    bool WaylandSession() override { return session_.waylandDisplaySet; }
    bool CompositorReachable() override {
        ++compositorAsked;
        return session_.compositor;
    }
    bool Announced(std::string_view interface) override {
        return session_.compositor && session_.interfaces.contains(interface);
    }
    bool BusNameServed(std::string_view name) override { return session_.busNames.contains(name); }
    bool UinputWritable() override { return session_.uinputWritable; }

    int compositorAsked = 0;

private:
    const Session& session_;
};

// What the session really has, as the real openers find it out by opening.
bool Offers(const Session& session, KeyboardRoute route) {
    if (session.failing.contains(route)) {
        return false;
    }
    switch (route) {
        case KeyboardRoute::VirtualKeyboard:
            return session.interfaces.contains("zwp_virtual_keyboard_manager_v1");
        case KeyboardRoute::FakeInput:
            return session.interfaces.contains("org_kde_kwin_fake_input");
        case KeyboardRoute::RemoteDesktop:
            return session.busNames.contains(kPortal) ||
                   session.busNames.contains(kMutterRemoteDesktop);
        case KeyboardRoute::Uinput:
            return session.uinputWritable;
        default:
            return session.xDisplay;
    }
}

struct Outcome {
    // The routes whose opener ran, in order.
    std::vector<std::string> opened;
    // The one that types, empty when the choice failed.
    std::string chosen;
    std::string told;
    std::string error;
};

Outcome Choose(const Session& session, KeyboardRoute requested) {
    SessionProbes probes(session);
    Outcome outcome;
    const auto open = [&](const KeyboardRouteRow& row, bool forced) {
        outcome.opened.push_back(row.name);
        const bool offered =
            session.compositor || !row.onCompositor ? Offers(session, row.route) : false;
        // The openers without a text of the row's say themselves what is missing.
        if (!offered &&
            (row.route == KeyboardRoute::XTest || (forced && row.route == KeyboardRoute::Uinput))) {
            throw PlatformError(row.name + " opener: not there");
        }
        if (offered) {
            outcome.chosen = row.name;
        }
        return offered;
    };
    try {
        outcome.told = OpenKeyboardRoute(requested, probes, open);
    } catch (const PlatformError& error) {
        outcome.error = error.what();
    }
    if (!session.waylandDisplaySet && requested == KeyboardRoute::Automatic) {
        EXPECT_EQ(probes.compositorAsked, 0) << "auto without $WAYLAND_DISPLAY asked a compositor";
    }
    return outcome;
}

const std::string kGrantHint =
    "KWin grants this program no fake input: KWin grants it to the program an installed desktop "
    "entry names (X-KDE-Wayland-Interfaces), /usr/bin/larkspur for the package's";

struct AutomaticCase {
    const char* desktop;
    Session session;
    std::vector<std::string> opened;
    std::string told;
    std::string error;
};

TEST(KeyboardRouteChoice, AutomaticOpensOnlyTheRouteEachDesktopOffers) {
    const std::vector<AutomaticCase> cases = {
        {"sway",
         {.waylandDisplaySet = true, .compositor = true, .interfaces = kSway},
         {"virtual-keyboard"},
         "",
         ""},
        {"sway with uinput and XWayland",
         {.waylandDisplaySet = true,
          .compositor = true,
          .interfaces = kSway,
          .uinputWritable = true,
          .xDisplay = true},
         {"virtual-keyboard"},
         "",
         ""},
        {"KWin granting fake input",
         {.waylandDisplaySet = true, .compositor = true, .interfaces = kKWinGranted},
         {"fake-input"},
         "",
         ""},
        {"KWin without the grant, XWayland there",
         {.waylandDisplaySet = true,
          .compositor = true,
          .interfaces = kKWinUngranted,
          .xDisplay = true},
         {"xtest"},
         kGrantHint,
         ""},
        {"KWin without the grant or an X display",
         {.waylandDisplaySet = true, .compositor = true, .interfaces = kKWinUngranted},
         {"xtest"},
         "",
         "xtest opener: not there; " + kGrantHint},
        {"KWin without the grant, uinput writable",
         {.waylandDisplaySet = true,
          .compositor = true,
          .interfaces = kKWinUngranted,
          .uinputWritable = true},
         {"uinput"},
         "",
         ""},
        {"KWin dropping the granted fake input's first request",
         {.waylandDisplaySet = true,
          .compositor = true,
          .interfaces = kKWinGranted,
          .xDisplay = true,
          .failing = {KeyboardRoute::FakeInput}},
         {"fake-input", "xtest"},
         kGrantHint,
         ""},
        {"GNOME with the portal",
         {.waylandDisplaySet = true,
          .compositor = true,
          .interfaces = kMutter,
          .busNames = {kPortal, kMutterRemoteDesktop}},
         {"remote-desktop"},
         "",
         ""},
        {"mutter alone",
         {.waylandDisplaySet = true,
          .compositor = true,
          .interfaces = kMutter,
          .busNames = {kMutterRemoteDesktop}},
         {"remote-desktop"},
         "",
         ""},
        {"a portal without a remote desktop, uinput writable",
         {.waylandDisplaySet = true,
          .compositor = true,
          .interfaces = kSway,
          .busNames = {kPortal},
          .uinputWritable = true,
          .failing = {KeyboardRoute::VirtualKeyboard, KeyboardRoute::RemoteDesktop}},
         {"virtual-keyboard", "remote-desktop", "uinput"},
         "",
         ""},
        {"a bare compositor with uinput",
         {.waylandDisplaySet = true,
          .compositor = true,
          .interfaces = {"wl_seat"},
          .uinputWritable = true},
         {"uinput"},
         "",
         ""},
        {"a bare compositor with XWayland",
         {.waylandDisplaySet = true,
          .compositor = true,
          .interfaces = {"wl_seat"},
          .xDisplay = true},
         {"xtest"},
         "",
         ""},
        {"$WAYLAND_DISPLAY naming no compositor",
         {.waylandDisplaySet = true, .uinputWritable = true, .xDisplay = true},
         {"xtest"},
         "",
         ""},
        {"X11, a compositor's socket left behind",
         {.compositor = true, .interfaces = kSway, .uinputWritable = true, .xDisplay = true},
         {"xtest"},
         "",
         ""},
        {"no desktop", {}, {"xtest"}, "", "xtest opener: not there"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.desktop);
        const Outcome outcome = Choose(each.session, KeyboardRoute::Automatic);
        EXPECT_EQ(outcome.opened, each.opened);
        EXPECT_EQ(outcome.told, each.told);
        EXPECT_EQ(outcome.error, each.error);
        EXPECT_EQ(outcome.chosen, each.error.empty() ? each.opened.back() : "");
    }
}

std::string NameOf(KeyboardRoute route) {
    for (const auto& row : KeyboardRoutes()) {
        if (row.route == route) {
            return row.name;
        }
    }
    return "no route";
}

struct ForcedCase {
    KeyboardRoute route;
    // A session that has it, and one that does not.
    Session offering;
    Session lacking;
    std::string error;
};

TEST(KeyboardRouteChoice, AForcedRouteOpensAloneOrSaysWhatIsMissing) {
    const Session sway{.waylandDisplaySet = true, .compositor = true, .interfaces = kSway};
    const Session kwin{.waylandDisplaySet = true, .compositor = true, .interfaces = kKWinGranted};
    const Session gnome{.waylandDisplaySet = true,
                        .compositor = true,
                        .interfaces = kMutter,
                        .busNames = {kPortal}};
    const std::vector<ForcedCase> cases = {
        {KeyboardRoute::VirtualKeyboard, sway, kwin,
         "the Wayland compositor offers no virtual keyboard (zwp_virtual_keyboard_manager_v1)"},
        {KeyboardRoute::FakeInput, kwin, sway,
         "the Wayland compositor grants no fake input (org_kde_kwin_fake_input): KWin grants it "
         "to the program an installed desktop entry names (X-KDE-Wayland-Interfaces), "
         "/usr/bin/larkspur for the package's"},
        {KeyboardRoute::RemoteDesktop, gnome, sway,
         "the session bus offers neither the desktop portal's remote desktop "
         "(org.freedesktop.portal.RemoteDesktop) nor mutter's (org.gnome.Mutter.RemoteDesktop)"},
        {KeyboardRoute::Uinput,
         {.waylandDisplaySet = true, .compositor = true, .uinputWritable = true},
         sway,
         "uinput opener: not there"},
        {KeyboardRoute::XTest, {.xDisplay = true}, sway, "xtest opener: not there"},
    };
    for (const auto& each : cases) {
        const std::string name = NameOf(each.route);
        SCOPED_TRACE(name);
        const Outcome opened = Choose(each.offering, each.route);
        EXPECT_EQ(opened.opened, std::vector<std::string>{name});
        EXPECT_EQ(opened.chosen, name);
        EXPECT_EQ(opened.error, "");
        const Outcome refused = Choose(each.lacking, each.route);
        EXPECT_EQ(refused.opened, std::vector<std::string>{name}) << "a forced route fell back";
        EXPECT_EQ(refused.error, each.error);
        EXPECT_EQ(refused.told, "");
    }
}

TEST(KeyboardRouteChoice, ARouteOnTheCompositorForcedWithoutOneOpensNothing) {
    for (const KeyboardRoute route :
         {KeyboardRoute::VirtualKeyboard, KeyboardRoute::FakeInput, KeyboardRoute::RemoteDesktop}) {
        const Outcome outcome = Choose({.busNames = {kPortal}, .xDisplay = true}, route);
        EXPECT_TRUE(outcome.opened.empty());
        EXPECT_EQ(outcome.error, "cannot connect to the Wayland compositor ($WAYLAND_DISPLAY)");
    }
}

TEST(KeyboardRouteChoice, XTestForcedOnKWinWithoutTheGrantTellsNoHint) {
    const Outcome outcome = Choose({.waylandDisplaySet = true,
                                    .compositor = true,
                                    .interfaces = kKWinUngranted,
                                    .xDisplay = true},
                                   KeyboardRoute::XTest);
    EXPECT_EQ(outcome.opened, std::vector<std::string>{"xtest"});
    EXPECT_EQ(outcome.told, "");
}

}  // namespace
}  // namespace lk
