#pragma once
// The real Linux desktop under the program: the keyboard and the windows of the X11 display, the
// reader module on the kernel's serial driver, the Qt toolkit for the bar window, the system
// clock and the bar window as the status display.

#include <memory>
#include <string>
#include <variant>

#include "platform/serial/serial_reader_driver.h"

namespace lk {

struct LinuxPlatformOptions {
    // The X display to type into; empty: $DISPLAY.
    std::string display;
    // Where the reader module is looked for.
    SerialRoots serial;
};

// Every part of the platform, installed for the lifetime of this object.
class LinuxPlatform {
public:
    struct Parts;
    explicit LinuxPlatform(std::unique_ptr<Parts> parts);
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

private:
    std::unique_ptr<Parts> parts_;
};

// The platform with every part installed for the program's lifetime, or a message saying why it
// cannot be had (no X display reachable, no XTest).
std::variant<std::unique_ptr<LinuxPlatform>, std::string> MakeLinuxPlatform(
    const LinuxPlatformOptions& options);

}  // namespace lk
