#pragma once
// What a Linux platform is made of, shared by the factory and the route openers that fill it.

#include <memory>
#include <string>

#include "platform/keycode/key_injector.h"
#include "platform/keycode/layout_source.h"
#include "platform/linux/linux_platform.h"
#include "platform/pcsclite/pcsclite_smart_card.h"
#include "platform/serial/port_access_report.h"
#include "platform/std/steady_clock.h"
#include "platform/uinput/lock_lights.h"
#include "platform/wayland/compositor_keymap.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/x11/x_connection.h"

namespace lk {

struct LinuxPlatform::Backends {
    Backends(const SerialRoots& serial, INotices& told)
        : notices(told), portAccess(told), reader(serial, &portAccess) {}

    // Where every backend tells the user what it must know.
    INotices& notices;

    // The connections go last, after the keyboard and windows that use them.
    std::unique_ptr<XConnection> x11;
    std::unique_ptr<WaylandConnection> wayland;
    // What the keycode routes' keyboard presses keys through and reads the layout from.
    std::unique_ptr<IKeyInjector> injector;
    // The compositor's keymap, where the route's layout source wraps it (KWin's, GNOME's), and
    // the lock lights GNOME's reads the locks from.
    std::unique_ptr<CompositorKeymap> compositorKeymap;
    std::unique_ptr<ILockLights> lights;
    std::unique_ptr<ILayoutSource> layout;
    // What tells the group in force, around `layout`: KWin's keyboard layouts, GNOME's input
    // sources where GNOME's settings are installed.
    std::unique_ptr<ILayoutSource> activeGroup;
    std::unique_ptr<IKeyboard> keyboard;
    std::unique_ptr<IWindowServices> windows;
    // Why the module's port cannot be opened.
    PortAccessReport portAccess;
    SerialReaderDriver reader;
    PcscLiteSmartCard smartCard;
    SteadyClock clock;
    std::string description;
    std::string limitation;
    bool barOnWayland = false;
};

}  // namespace lk
