// Larkspur on a Linux desktop: the bar window with the reader module on the kernel's serial
// driver, typing into the application that has the focus, on X11 or Wayland.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/afx/win_app.h"
#include "app/bar_window_display.h"
#include "app/desktop_windows.h"
#include "app/larkspur_app.h"
#include "app/linux/single_instance.h"
#include "app/linux/stop_signals.h"
#include "app/notice_router.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "app/settings/command_line.h"
#include "larkspur_version.h"
#include "platform/linux/linux_platform.h"

namespace {

constexpr const char* kDescription =
    "Types the ID of every RFID tag held at the Velmor-TQ9 reader module, followed by Enter,\n"
    "into the application that has the keyboard focus, once a second while the tag stays. The\n"
    "small window at the top left corner shows the last ID or the reader's state; its \"X\"\n"
    "button or Escape ends the program.\n"
    "\n"
    "The module is the USB serial port of the FTDI driver whose product string is\n"
    "\"Velmor-TQ9\"; the user needs to be in the dialout group to open it. PC/SC contactless\n"
    "readers are read through pcscd, each card once while it lies on the reader.\n"
    "\n"
    "Settings come from $XDG_CONFIG_HOME/larkspur/larkspur.toml (or --settings FILE); the\n"
    "options below override them.";

// The settings file of the XDG base directory rules.
std::vector<std::string> DefaultSettingsFiles() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') {
        return {std::string(configHome) + "/larkspur/larkspur.toml"};
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return {std::string(home) + "/.config/larkspur/larkspur.toml"};
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) try {
    lk::LinuxPlatformOptions options;
    CLI::App commandLine(kDescription, "larkspur");
    commandLine
        .add_option("--display", options.display, "the X display to type into (default: $DISPLAY)")
        ->type_name("NAME");
    commandLine
        .add_option_function<std::string>(
            "--keyboard-backend",
            [&options](const std::string& name) {
                if (!lk::ParseKeyboardRoute(name, options.keyboard)) {
                    throw CLI::ValidationError("--keyboard-backend",
                                               "unknown keyboard backend '" + name + "'");
                }
            },
            "how keystrokes reach the applications: virtual-keyboard (Wayland, wlroots "
            "compositors such as sway), fake-input (Wayland, KDE Plasma's KWin), remote-desktop "
            "(Wayland, GNOME), uinput (any Wayland compositor, through a keyboard of our own in "
            "the kernel; needs write access to /dev/uinput), xtest (X11 or XWayland), or auto "
            "(default: the compositor's own way on Wayland, else uinput where /dev/uinput is "
            "writable, else xtest)")
        ->type_name("NAME");
    commandLine
        .add_option("--sysfs", options.serial.sysfs,
                    "look for the module under DIR instead of /sys (with --dev, for "
                    "larkspur-emulator, which prints both)")
        ->type_name("DIR");
    commandLine
        .add_option("--dev", options.serial.dev, "open the module's port under DIR instead of /dev")
        ->type_name("DIR");
    commandLine.set_version_flag("--version", std::string("larkspur ") + LARKSPUR_VERSION,
                                 "show the version");
    const SettingsOptions settingsOptions(commandLine);
    try {
        commandLine.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << commandLine.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "larkspur: " << CommandLineErrorText(commandLine, error) << "\n";
        return 2;
    }

    const Settings settings = settingsOptions.Resolve(DefaultSettingsFiles());
    if (settingsOptions.PrintRequested()) {
        std::cout << PrintSettings(settings);
        return 0;
    }
    theApp.SetOutputPolicy(settings.policy);
    // Where the notices of the platform and of the program go; it outlives the platform.
    lk::NoticeRouter notices({
        .terminal = [](const std::string& line) { std::cerr << line << "\n"; },
    });

    if (!options.display.empty()) {
        setenv("DISPLAY", options.display.c_str(), 1);
    }
    // The desktop first: the toolkit needs its display, and a missing one is reported here.
    const auto desktop = lk::MakeLinuxPlatform(options, notices);
    // On X11 the bar window places itself by screen coordinates; under Wayland the compositor
    // places it.
    setenv("QT_QPA_PLATFORM", desktop->BarOnWayland() ? "wayland" : "xcb", 0);
    const lk::SingleInstance instance;
    if (!instance.Acquired()) {
        std::cerr << "larkspur: " << instance.Refusal() << "\n";
        return 1;
    }
    lk::QtDialogToolkit toolkit;
    toolkit.SetDesktopNote(desktop->Limitation());
    const lk::StopSignals stopSignals;
    BarWindowDisplay barWindow;
    const lk::ScopedPlatform platform(desktop->Parts(barWindow, toolkit));
    TellIfNoWindowCanMatch(settings.policy);
    return stopSignals.ExitStatus(AfxWinMain());
} catch (const SettingsError& error) {
    std::cerr << "larkspur: " << error.what() << "\n";
    return 2;
} catch (const ReadLogError& error) {
    std::cerr << "larkspur: " << error.what() << "\n";
    return 2;
} catch (const lk::PlatformError& error) {
    std::cerr << "larkspur: " << error.what() << "\n";
    return 1;
} catch (const std::exception& error) {
    // Anything else is a fault of the program itself, still reported rather than aborting.
    std::cerr << "larkspur: " << error.what() << "\n";
    return 1;
}
