// larkspur.exe: the application on the Windows platform.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/afx/win_app.h"
#include "app/bar_window_display.h"
#include "app/desktop_windows.h"
#include "app/larkspur_app.h"
#include "app/notice_router.h"
#include "app/settings/command_line.h"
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

// A program without a console tells the user in a message box.
void Tell(const std::string& text, UINT icon) {
    MessageBoxA(nullptr, text.c_str(), "Larkspur", MB_OK | icon);
}

// The settings file beside the program comes first: a portable install keeps its settings with
// it, whatever the user's profile holds.
std::vector<std::string> DefaultSettingsFiles() {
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

lk::ModuleDriverNeed ModuleDriverNeedOf(ReaderKind kind) {
    switch (kind) {
        case ReaderKind::kTq9:
            return lk::ModuleDriverNeed::kRequired;
        case ReaderKind::kPcsc:
            return lk::ModuleDriverNeed::kNone;
        case ReaderKind::kAuto:
            break;
    }
    return lk::ModuleDriverNeed::kUnlessPcscReaderFound;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Libraries this process loads, the D2XX library and whatever it loads in turn, come from the
    // program's folder and the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);

    CLI::App commandLine(kDescription, "larkspur");
    commandLine.set_version_flag("--version", std::string("larkspur ") + LARKSPUR_VERSION,
                                 "show the version");
    std::string autostart;
    commandLine
        .add_option("--autostart", autostart,
                    "on: start larkspur.exe at login (the user's Run key); off: no longer")
        ->check(CLI::IsMember({"on", "off"}));
    const SettingsOptions settingsOptions(commandLine);
    try {
        commandLine.parse(__argc, __argv);
    } catch (const CLI::CallForHelp&) {
        Tell(commandLine.help(), MB_ICONINFORMATION);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        Tell(version.what(), MB_ICONINFORMATION);
        return 0;
    } catch (const CLI::ParseError& error) {
        Tell("larkspur: " + CommandLineErrorText(commandLine, error), MB_ICONERROR);
        return 2;
    }
    if (!autostart.empty()) {
        bool ok = false;
        Tell(lk::SetAutostart(autostart == "on", ok), ok ? MB_ICONINFORMATION : MB_ICONERROR);
        return ok ? 0 : 1;
    }
    // Where the notices of the platform and of the program go; both outlive the platform.
    lk::NoticeBoxes noticeBoxes;
    lk::NoticeRouter notices({
        .user = [&noticeBoxes](const lk::Notice& notice,
                               const std::string& line) { noticeBoxes.Show(notice, line); },
    });
    lk::Win32DialogToolkit toolkit;
    BarWindowDisplay barWindow;
    try {
        const Settings settings = settingsOptions.Resolve(DefaultSettingsFiles());
        if (settingsOptions.PrintRequested()) {
            Tell(PrintSettings(settings), MB_ICONINFORMATION);
            return 0;
        }
        theApp.SetOutputPolicy(settings.policy);
        const lk::SingleInstance instance;
        if (!instance.Acquired()) {
            Tell(lk::SingleInstance::kRefusal, MB_ICONINFORMATION);
            return 1;
        }
        lk::Win32Platform win32 = lk::MakeWin32Platform(
            barWindow, toolkit, notices, ModuleDriverNeedOf(settings.policy.readerKind));
        const lk::ScopedPlatform platform(win32.Parts());
        TellIfNoWindowCanMatch(settings.policy);
        return AfxWinMain();
    } catch (const SettingsError& error) {
        Tell(error.what(), MB_ICONERROR);
        return 2;
    } catch (const ReadLogError& error) {
        Tell(error.what(), MB_ICONERROR);
        return 2;
    } catch (const lk::PlatformError& error) {
        Tell(error.what(), MB_ICONERROR);
        return 1;
    } catch (const std::exception& error) {
        Tell(error.what(), MB_ICONERROR);
        return 1;
    }
}
