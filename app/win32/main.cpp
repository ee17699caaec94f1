// larkspur.exe: the application on the Windows platform.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/afx/win_app.h"
#include "app/bar_window_display.h"
#include "app/notice_router.h"
#include "app/notice_text.h"
#include "app/start_up.h"
#include "app/win32/autostart.h"
#include "app/win32/notice_boxes.h"
#include "app/win32/single_instance.h"
#include "app/win32/win32_dialog_toolkit.h"
#include "larkspur_version.h"
#include "platform/win32/win32_platform.h"

namespace {

constexpr const char* kDescription =
    "Types the ID of every RFID tag held at the Velmor-TQ9 reader module or at a PC/SC "
    "contactless reader, followed by Enter, into the application that has the keyboard focus.\n\n"
    "Settings come from larkspur.toml beside larkspur.exe (a portable install) or else from "
    "%APPDATA%\\Larkspur\\larkspur.toml, or from --settings FILE; the options override them.";

lk::ModuleDriverNeed ModuleDriverNeedOf(lk::ReaderKind kind) {
    switch (kind) {
        case lk::ReaderKind::kTq9:
            return lk::ModuleDriverNeed::kRequired;
        case lk::ReaderKind::kPcsc:
            return lk::ModuleDriverNeed::kNone;
        case lk::ReaderKind::kAuto:
            break;
    }
    return lk::ModuleDriverNeed::kUnlessPcscReaderFound;
}

// A program without a console tells the user in a message box.
void ShowMessageBox(const std::string& text, UINT icon) {
    MessageBoxA(nullptr, text.c_str(), "Larkspur", MB_OK | icon);
}

// The start on Windows: message boxes, a session-wide mutex, and a platform that borrows the
// toolkit and the bar window, which need nothing opened before them.
class Win32StartUp final : public lk::IStartUpHooks {
public:
    void AddOptions(CLI::App& commandLine) override {
        commandLine.description(kDescription);
        commandLine.set_version_flag("--version", std::string("larkspur ") + LARKSPUR_VERSION,
                                     "show the version");
        commandLine
            .add_option("--autostart", autostart_,
                        "on: start larkspur.exe at login (the user's Run key); off: no longer")
            ->check(CLI::IsMember({"on", "off"}));
    }

    // The settings file beside the program comes first: a portable install keeps its settings
    // with it, whatever the user's profile holds.
    std::vector<std::string> DefaultSettingsFiles() const override {
        std::vector<std::string> files;
        std::string program(MAX_PATH, '\0');
        const DWORD length =
            GetModuleFileNameA(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length > 0 && length < program.size()) {
            program.resize(length);
            files.push_back(program.substr(0, program.find_last_of("\\/") + 1) + "larkspur.toml");
        }
        const char* appData = std::getenv("APPDATA");
        if (appData != nullptr && appData[0] != '\0') {
            files.push_back(std::string(appData) + "\\Larkspur\\larkspur.toml");
        }
        return files;
    }

    void Tell(const std::string& text, lk::Message kind) override {
        switch (kind) {
            case lk::Message::kInformation:
            case lk::Message::kRefusal:
                ShowMessageBox(text, MB_ICONINFORMATION);
                return;
            case lk::Message::kUsage:
                ShowMessageBox("larkspur: " + text, MB_ICONERROR);
                return;
            case lk::Message::kFailure:
                ShowMessageBox(text, MB_ICONERROR);
                return;
        }
    }

    std::optional<int> ApplyOptions() override {
        if (autostart_.empty()) {
            return std::nullopt;
        }
        bool ok = false;
        ShowMessageBox(lk::SetAutostart(autostart_ == "on", ok),
                       ok ? MB_ICONINFORMATION : MB_ICONERROR);
        return ok ? 0 : 1;
    }

    std::string TakeLock() override {
        instance_.emplace();
        return instance_->Acquired() ? std::string() : lk::SingleInstance::kRefusal;
    }

    void OpenPlatform(const lk::Settings& settings) override {
        desktop_.emplace(barWindow_, toolkit_, notices_,
                         ModuleDriverNeedOf(settings.policy.readerKind));
    }

    // The dialog manager is there in every process: the toolkit is made with the hooks.
    void MakeToolkit() override {}

    lk::Platform Parts() override { return desktop_->win32.Parts(); }

    int RunEventLoop() override { return AfxWinMain(); }

private:
    // The platform as its factory makes it, in place.
    struct Desktop {
        Desktop(lk::IStatusDisplay& statusDisplay, lk::IDialogToolkit& dialogToolkit,
                lk::INotices& notices, lk::ModuleDriverNeed need)
            : win32(lk::MakeWin32Platform(statusDisplay, dialogToolkit, notices, need)) {}
        lk::Win32Platform win32;
    };

    // "on" or "off" from --autostart; empty when not given.
    std::string autostart_;
    std::optional<lk::SingleInstance> instance_;
    lk::Win32DialogToolkit toolkit_;
    lk::BarWindowDisplay barWindow_;
    // Where the notices of the platform and of the program go; both outlive the platform.
    lk::NoticeBoxes noticeBoxes_;
    lk::NoticeRouter notices_{{
        .user =
            [this](const lk::Notice& notice, const std::string& line) {
                noticeBoxes_.Show(notice, line);
                barWindow_.ShowNotice(lk::TooltipWords(notice));
            },
    }};
    std::optional<Desktop> desktop_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Libraries this process loads, the D2XX library and whatever it loads in turn, come from the
    // program's folder and the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);

    Win32StartUp hooks;
    return lk::StartUp(__argc, __argv, hooks);
}
