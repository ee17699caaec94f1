#pragma once
// The X11 way of typing: XTest and XKB on the X display, windows by EWMH. On a Wayland session
// it is the last resort, through XWayland.

#include "platform/linux/linux_backends.h"

namespace lk {

// Throws PlatformError when the X display cannot be opened or cannot take keys. On a Wayland
// session (`waylandSession`) the user is told that only X11 applications receive the IDs.
void OpenXTest(LinuxPlatform::Backends& backends, const LinuxPlatformOptions& options,
               bool waylandSession);

}  // namespace lk
