#pragma once
// The ways of typing into a Wayland compositor's own applications. Each opener fills the
// platform's keyboard and windows, and what the program tells the user about them (adding to the
// limitation its row in the table of routes gives), and returns
// false when the compositor does not offer its way; an opener throws PlatformError when its way
// is offered but cannot work.

#include "platform/linux/linux_backends.h"

namespace lk {

// wlroots: zwp_virtual_keyboard_v1, windows from the toplevel list.
bool OpenVirtualKeyboard(LinuxPlatform::Backends& backends);
// KWin: its fake input, where a desktop entry grants it; windows from Plasma's window list.
bool OpenFakeInput(LinuxPlatform::Backends& backends);
// GNOME: its remote desktop portal, or mutter's own interface.
bool OpenRemoteDesktop(LinuxPlatform::Backends& backends);
// A keyboard of our own in the kernel, on the compositor's keymap. When `forced`, an unusable
// /dev/uinput is an error rather than false.
bool OpenUinput(LinuxPlatform::Backends& backends, bool forced);

// Whether the compositor is KWin, which grants its fake input to programs a desktop entry names.
bool IsKWin(const WaylandConnection& connection);
// How KWin's grant is given, for the user.
extern const char* const kFakeInputGrant;

}  // namespace lk
