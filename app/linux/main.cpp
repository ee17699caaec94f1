// Larkspur on a Linux desktop: the bar window with the reader module on the kernel's serial
// driver, typing into the application that has the focus, on X11 or Wayland.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/afx/win_app.h"
#include "app/bar_window_display.h"
#include "app/linux/single_instance.h"
#include "app/linux/stop_signals.h"
#include "app/notice_router.h"
#include "app/notice_text.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "app/start_up.h"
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

// The start on a Linux desktop: what the user asked for goes to standard output and the rest to
// standard error, the lock is per display in the runtime directory, and Qt comes after the
// platform, whose route decides which display Qt opens.
class LinuxStartUp final : public lk::IStartUpHooks {
public:
    void AddOptions(CLI::App& commandLine) override {
        commandLine.description(kDescription);
        commandLine
            .add_option("--display", options_.display,
                        "the X display to type into (default: $DISPLAY)")
            ->type_name("NAME");
        commandLine
            .add_option_function<std::string>(
                "--keyboard-backend",
                [this](const std::string& name) {
                    if (!lk::ParseKeyboardRoute(name, options_.keyboard)) {
                        throw CLI::ValidationError("--keyboard-backend",
                                                   "unknown keyboard backend '" + name + "'");
                    }
                },
                lk::KeyboardRouteHelp())
            ->type_name("NAME");
        commandLine
            .add_option("--sysfs", options_.serial.sysfs,
                        "look for the module under DIR instead of /sys (with --dev, for "
                        "larkspur-emulator, which prints both)")
            ->type_name("DIR");
        commandLine
            .add_option("--dev", options_.serial.dev,
                        "open the module's port under DIR instead of /dev")
            ->type_name("DIR");
        commandLine.set_version_flag("--version", std::string("larkspur ") + LARKSPUR_VERSION,
                                     "show the version");
    }

    // The settings file of the XDG base directory rules.
    std::vector<std::string> DefaultSettingsFiles() const override {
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

    void Tell(const std::string& text, lk::Message kind) override {
        if (kind == lk::Message::kInformation) {
            std::cout << text;
            if (text.empty() || text.back() != '\n') {
                std::cout << "\n";
            }
            return;
        }
        std::cerr << "larkspur: " << text << "\n";
    }

    std::optional<int> ApplyOptions() override {
        // Before the lock, which is per display, and before the platform connects to it.
        if (!options_.display.empty()) {
            setenv("DISPLAY", options_.display.c_str(), 1);
        }
        return std::nullopt;
    }

    std::string TakeLock() override {
        instance_.emplace();
        return instance_->Acquired() ? std::string() : instance_->Refusal();
    }

    void OpenPlatform(const lk::Settings&) override {
        desktop_ = lk::MakeLinuxPlatform(options_, notices_);
    }

    void MakeToolkit() override {
        // On X11 the bar window places itself by screen coordinates; under Wayland the
        // compositor places it.
        setenv("QT_QPA_PLATFORM", desktop_->BarOnWayland() ? "wayland" : "xcb", 0);
        toolkit_.emplace();
        toolkit_->SetDesktopNote(desktop_->Limitation());
        stopSignals_.emplace();
    }

    lk::Platform Parts() override { return desktop_->Parts(barWindow_, *toolkit_); }

    int RunEventLoop() override { return stopSignals_->ExitStatus(AfxWinMain()); }

private:
    lk::LinuxPlatformOptions options_;
    // Released last, when everything the program opened is closed.
    std::optional<lk::SingleInstance> instance_;
    lk::BarWindowDisplay barWindow_;
    // Where the notices of the platform and of the program go; it outlives the platform.
    lk::NoticeRouter notices_{{
        .terminal = [](const std::string& line) { std::cerr << line << "\n"; },
        .user = [this](const lk::Notice& notice,
                       const std::string&) { barWindow_.ShowNotice(lk::TooltipWords(notice)); },
    }};
    std::unique_ptr<lk::LinuxPlatform> desktop_;
    std::optional<lk::QtDialogToolkit> toolkit_;
    std::optional<lk::StopSignals> stopSignals_;
};

}  // namespace

int main(int argc, char** argv) {
    LinuxStartUp hooks;
    return lk::StartUp(argc, argv, hooks);
}
