// larkspur.exe: the application on the Windows platform.

#include "app/afx/win_app.h"
#include "app/bar_window_display.h"
#include "app/win32/command_line.h"
#include "app/win32/single_instance.h"
#include "app/win32/win32_dialog_toolkit.h"
#include "platform/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Libraries this process loads, the D2XX library and whatever it loads in turn, come from the
    // program's folder and the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);

    if (const int exitCode = lk::HandleCommandLine(); exitCode >= 0) {
        return exitCode;
    }
    const lk::SingleInstance instance;
    if (!instance.Acquired()) {
        MessageBoxA(nullptr, lk::SingleInstance::kRefusal, "Larkspur", MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    lk::Win32DialogToolkit toolkit;
    BarWindowDisplay barWindow;
    try {
        lk::Win32Platform win32 = lk::MakeWin32Platform(barWindow, toolkit);
        const lk::ScopedPlatform platform(win32.Parts());
        return AfxWinMain();
    } catch (const lk::PlatformError& error) {
        // A program without a console: the user learns it from a message box.
        MessageBoxA(nullptr, error.what(), "Larkspur", MB_OK | MB_ICONERROR);
        return 1;
    }
}
