#include "platform/linux/linux_platform.h"

#include <cstdlib>
#include <iostream>

#include "platform/std/steady_clock.h"
#include "platform/x11/x11_window_services.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/xtest_keyboard.h"

namespace lk {

struct LinuxPlatform::Backends {
    Backends(std::unique_ptr<XConnection> openConnection,
             std::unique_ptr<XTestKeyboard> xtestKeyboard, const SerialRoots& serial)
        : connection(std::move(openConnection)),
          keyboard(std::move(xtestKeyboard)),
          windows(*connection),
          reader(serial, &portAccess) {}

    std::unique_ptr<XConnection> connection;
    std::unique_ptr<XTestKeyboard> keyboard;
    X11WindowServices windows;
    // Why the module's port cannot be opened goes to the terminal the program was started from.
    PortAccessReport portAccess{std::cerr, "larkspur"};
    SerialReaderDriver reader;
    SteadyClock clock;
};

LinuxPlatform::LinuxPlatform(std::unique_ptr<Backends> backends) : backends_(std::move(backends)) {}

LinuxPlatform::~LinuxPlatform() = default;

Platform LinuxPlatform::Parts(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit) {
    return Platform{
        .keyboard = backends_->keyboard.get(),
        .windowServices = &backends_->windows,
        .clock = &backends_->clock,
        .readerDriver = &backends_->reader,
        .statusDisplay = &statusDisplay,
        .dialogToolkit = &dialogToolkit,
    };
}

std::unique_ptr<LinuxPlatform> MakeLinuxPlatform(const LinuxPlatformOptions& options) {
    const char* name = options.display.empty() ? nullptr : options.display.c_str();
    auto connection = XConnection::Open(name);
    if (connection == nullptr) {
        std::string which;
        if (name != nullptr) {
            which = name;
        } else if (const char* fromEnvironment = std::getenv("DISPLAY");
                   fromEnvironment != nullptr && *fromEnvironment != '\0') {
            which.append("\"").append(fromEnvironment).append("\" from $DISPLAY");
        } else {
            which = "$DISPLAY is not set";
        }
        std::string message = "cannot open the X display (";
        message.append(which).append(
            "): Larkspur types into the applications of an X11 desktop and needs one (on "
            "Wayland, XWayland serves)");
        throw PlatformError(message);
    }
    auto keyboard = XTestKeyboard::Create(*connection);
    if (keyboard == nullptr) {
        throw PlatformError(
            "the X server offers no XTest or XKB extension, so keystrokes cannot be typed into "
            "it");
    }
    return std::make_unique<LinuxPlatform>(std::make_unique<LinuxPlatform::Backends>(
        std::move(connection), std::move(keyboard), options.serial));
}

}  // namespace lk
