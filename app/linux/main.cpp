// Larkspur on a Linux desktop: the bar window with the reader module on the kernel's serial
// driver, typing into the application that has the focus, on X11 or Wayland.

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/afx/win_app.h"
#include "app/bar_window_display.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "app/qt/termination_signals.h"
#include "larkspur_version.h"
#include "platform/linux/linux_platform.h"

namespace {

constexpr const char* kUsage =
    "Usage: larkspur [--display NAME] [--keyboard-backend NAME] [--sysfs DIR] [--dev DIR]\n"
    "       larkspur --help | --version\n"
    "\n"
    "Types the ID of every RFID tag held at the Velmor-TQ9 reader module, followed by Enter,\n"
    "into the application that has the keyboard focus, once a second while the tag stays. The\n"
    "small window at the top left corner shows the last ID or the reader's state; its \"X\"\n"
    "button or Escape ends the program.\n"
    "\n"
    "The module is the USB serial port of the FTDI driver whose product string is\n"
    "\"Velmor-TQ9\"; the user needs to be in the dialout group to open it.\n"
    "\n"
    "  --display NAME  the X display to type into (default: $DISPLAY)\n"
    "  --keyboard-backend NAME\n"
    "                  how keystrokes reach the applications: virtual-keyboard (Wayland,\n"
    "                  wlroots compositors such as sway), xtest (X11 or XWayland), or auto\n"
    "                  (default: the compositor's own way on Wayland, else xtest)\n"
    "  --sysfs DIR     look for the module under DIR instead of /sys (with --dev, for\n"
    "                  larkspur-emulator, which prints both)\n"
    "  --dev DIR       open the module's port under DIR instead of /dev\n"
    "  --help          show this text\n"
    "  --version       show the version\n";

int UsageError(const std::string& message) {
    std::cerr << "larkspur: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) try {
    lk::LinuxPlatformOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--version") {
            std::cout << "larkspur " << LARKSPUR_VERSION << "\n";
            return 0;
        }
        if (argument == "--display" || argument == "--sysfs" || argument == "--dev" ||
            argument == "--keyboard-backend") {
            if (i + 1 >= argc) {
                return UsageError(argument + " needs a value");
            }
            const std::string value = argv[++i];
            if (argument == "--display") {
                options.display = value;
            } else if (argument == "--keyboard-backend") {
                if (!lk::ParseKeyboardRoute(value, options.keyboard)) {
                    return UsageError("unknown keyboard backend '" + value + "'");
                }
            } else if (argument == "--sysfs") {
                options.serial.sysfs = value;
            } else {
                options.serial.dev = value;
            }
            continue;
        }
        return UsageError("unknown argument '" + argument + "'");
    }
    if (!options.display.empty()) {
        setenv("DISPLAY", options.display.c_str(), 1);
    }
    // The desktop first: the toolkit needs its display, and a missing one is reported here.
    const auto desktop = lk::MakeLinuxPlatform(options);
    std::cerr << "larkspur: " << desktop->Description() << "\n";
    if (!desktop->Limitation().empty()) {
        std::cerr << "larkspur: " << desktop->Limitation() << "\n";
    }
    // The bar window lives where the keystrokes go. On X11 it places itself by screen
    // coordinates; under Wayland the compositor places it.
    setenv("QT_QPA_PLATFORM", desktop->NativeWayland() ? "wayland" : "xcb", 0);
    lk::QtDialogToolkit toolkit;
    const lk::TerminationSignals terminationSignals;
    BarWindowDisplay barWindow;
    const lk::ScopedPlatform platform(desktop->Parts(barWindow, toolkit));
    return AfxWinMain();
} catch (const lk::PlatformError& error) {
    std::cerr << "larkspur: " << error.what() << "\n";
    return 1;
}
