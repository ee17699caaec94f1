/*
 * Opens the X display, makes a keyboard on that connection, and hands both to one aggregate that
 * builds the other parts and installs them all. Either of the first two steps can fail, and then
 * the caller gets a message and nothing has been installed. Destroying the returned object takes
 * the whole platform down again.
 */
#include "app/linux/linux_platform.h"

#include <cstdlib>

#include "app/bar_window_display.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "platform/clock.h"
#include "platform/dialog_toolkit.h"
#include "platform/keyboard.h"
#include "platform/reader_driver.h"
#include "platform/status_display.h"
#include "platform/std/steady_clock.h"
#include "platform/window_services.h"
#include "platform/x11/x11_window_services.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/xtest_keyboard.h"

namespace lk {

// The parts, in the order they are built, and their installation, undone in reverse.
struct LinuxPlatform::Parts {
    // `windows_` is built from the member, because the parameter `connection` is already null by
    // then. This relies on `connection_` being declared before `windows_`.
    Parts(std::unique_ptr<XConnection> connection, std::unique_ptr<XTestKeyboard> keyboard,
          const SerialRoots& serial)
        : connection_(std::move(connection)),
          keyboard_(std::move(keyboard)),
          windows_(*connection_),
          reader_(serial) {}

    // Declared first so that it is destroyed last, after the keyboard and window services made
    // from it.
    std::unique_ptr<XConnection> connection_;
    std::unique_ptr<XTestKeyboard> keyboard_;
    X11WindowServices windows_;
    SerialReaderDriver reader_;
    SteadyClock clock_;
    QtDialogToolkit toolkit_;
    BarWindowDisplay barWindow_;

    // The slots stay below the parts they refer to: members die in reverse order, so each part is
    // uninstalled before it is destroyed.
    ScopedClock clockSlot_{clock_};
    ScopedReaderDriver readerSlot_{reader_};
    ScopedKeyboard keyboardSlot_{*keyboard_};
    ScopedWindowServices windowSlot_{windows_};
    ScopedDialogToolkit toolkitSlot_{toolkit_};
    ScopedStatusDisplay displaySlot_{barWindow_};
};

LinuxPlatform::LinuxPlatform(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Defined here, where Parts is complete, because the unique_ptr cannot delete a type that is only
// declared.
LinuxPlatform::~LinuxPlatform() = default;

std::variant<std::unique_ptr<LinuxPlatform>, std::string> MakeLinuxPlatform(
    const LinuxPlatformOptions& options) {
    const char* name = options.display.empty() ? nullptr : options.display.c_str();
    auto connection = XConnection::Open(name);
    if (connection == nullptr) {
        std::string which;
        if (name != nullptr) {
            which = name;
        } else if (const char* fromEnvironment = std::getenv("DISPLAY");
                   fromEnvironment != nullptr && *fromEnvironment != '\0') {
            // With DISPLAY=:0 and no option the message reads (":0" from $DISPLAY), while a name
            // from the option appears without quotes.
            which.append("\"").append(fromEnvironment).append("\" from $DISPLAY");
        } else {
            which = "$DISPLAY is not set";
        }
        std::string message = "cannot open the X display (";
        message.append(which).append(
            "): Larkspur types into the applications of an X11 desktop and needs one (on "
            "Wayland, XWayland serves)");
        return message;
    }
    auto keyboard = XTestKeyboard::Create(*connection);
    if (keyboard == nullptr) {
        return std::string(
            "the X server offers no XTest or XKB extension, so keystrokes cannot "
            "be typed into it");
    }
    return std::make_unique<LinuxPlatform>(std::make_unique<LinuxPlatform::Parts>(
        std::move(connection), std::move(keyboard), options.serial));
}

}  // namespace lk
