#pragma once
// The real Linux desktop under the program: the keyboard and the windows of the X11 display, the
// reader module on the kernel's serial driver and the system clock. The status display and the
// dialog toolkit belong to the program, which brings them when it installs the parts.

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/serial/serial_reader_driver.h"

namespace lk {

struct LinuxPlatformOptions {
    // The X display to type into; empty: $DISPLAY.
    std::string display;
    // Where the reader module is looked for.
    SerialRoots serial;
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

private:
    std::unique_ptr<Backends> backends_;
};

// The factory of the Linux platform. Throws PlatformError with the reason when the X display
// cannot be reached or lacks XTest: the program then ends at its start, before a toolkit that
// would need the display is made.
std::unique_ptr<LinuxPlatform> MakeLinuxPlatform(const LinuxPlatformOptions& options);

}  // namespace lk
