#pragma once
// The real Linux desktop under the program: a keyboard and window services for the desktop's
// applications, the reader module on the kernel's serial driver and the system clock. The status
// display and the dialog toolkit belong to the program, which brings them when it installs the
// parts.
//
// On a Wayland session ($WAYLAND_DISPLAY set) the keystrokes go through what the compositor
// offers, so that its native applications receive them; XTest through XWayland is the last
// resort, and reaches X11 applications only.

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/serial/serial_reader_driver.h"

namespace lk {

// The ways of typing into a Linux desktop, by the names --keyboard-backend takes.
enum class KeyboardRoute {
    // Chosen at start from the session and what the compositor offers.
    Automatic,
    // wlroots compositors: zwp_virtual_keyboard_v1, windows by foreign-toplevel management.
    VirtualKeyboard,
    // KDE Plasma: KWin's fake input on the user's layout, windows by Plasma's window list.
    FakeInput,
    // GNOME: the desktop portal's remote desktop, else mutter's own; no window list.
    RemoteDesktop,
    // X11, or XWayland: XTest and XKB, windows by EWMH.
    XTest,
    // Any Wayland compositor: a keyboard of our own in the kernel (/dev/uinput), on the
    // compositor's keymap; windows by foreign-toplevel management where offered.
    Uinput,
};

// The route called `name`: "auto", or the name of one in the table of routes
// (platform/linux/keyboard_routes.h); false for another name.
bool ParseKeyboardRoute(const std::string& name, KeyboardRoute& route);
// The help of --keyboard-backend: every route by name, where it works, and what auto does.
std::string KeyboardRouteHelp();

struct LinuxPlatformOptions {
    // The X display to type into; empty: $DISPLAY.
    std::string display;
    // Where the reader module is looked for.
    SerialRoots serial;
    KeyboardRoute keyboard = KeyboardRoute::Automatic;
};

class LinuxPlatform {
public:
    struct Backends;
    explicit LinuxPlatform(std::unique_ptr<Backends> backends);
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // Every part: the platform's own and the two the program brings, which must outlive the
    // installation.
    Platform Parts(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit);

    // One line for the user: how keystrokes are typed and windows found; empty on an X11
    // session, where there is no choice to tell.
    const std::string& Description() const;
    // What the user must know about the route, such as the applications it cannot reach; empty
    // when there is nothing to say.
    const std::string& Limitation() const;
    // True when the bar window should be a Wayland window rather than an X11 one. KWin and mutter
    // put an X11 window where it asks and leave the focus where it is, but show a Wayland window
    // in the middle of the screen with the focus; wlroots compositors place both alike, and a
    // session without XWayland leaves no choice.
    bool BarOnWayland() const;

private:
    std::unique_ptr<Backends> backends_;
};

// The factory of the Linux platform. Throws PlatformError with the reason when no route can type
// into the desktop: the program then ends at its start, before a toolkit that would need the
// display is made. The route taken, and everything the backends have to tell later, is reported
// to `notices`, which must outlive the platform.
std::unique_ptr<LinuxPlatform> MakeLinuxPlatform(const LinuxPlatformOptions& options,
                                                 INotices& notices);

}  // namespace lk
