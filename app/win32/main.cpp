// larkspur.exe: the application on the Windows backends.

#include <string>

#include "app/afx/win_app.h"
#include "app/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Libraries this process loads, the D2XX library and whatever it loads in turn, come from the
    // program's folder and the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);

    std::string error;
    const std::unique_ptr<lk::Win32Platform> platform = lk::MakeWin32Platform(error);
    if (platform == nullptr) {
        MessageBoxA(nullptr, error.c_str(), "Larkspur", MB_OK | MB_ICONERROR);
        return 1;
    }
    const lk::ScopedClock clockSlot(platform->clock);
    const lk::ScopedKeyboard keyboardSlot(platform->keyboard);
    const lk::ScopedWindowServices windowSlot(platform->windowServices);
    const lk::ScopedReaderDriver readerSlot(*platform->readerDriver);
    const lk::ScopedStatusDisplay displaySlot(platform->statusDisplay);
    const lk::ScopedDialogToolkit toolkitSlot(platform->dialogToolkit);
    return AfxWinMain();
}
