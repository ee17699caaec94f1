/*
 * Carries out `--autostart on` or `--autostart off` and refuses other arguments, answering in a
 * message box. With no arguments, or when Windows cannot split the line, it returns -1 and shows
 * nothing.
 */
#include "app/win32/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "app/win32/autostart.h"

namespace lk {

int HandleCommandLine() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) {
        return -1;
    }
    // Copied, because LocalFree below releases the strings together with the array.
    const std::wstring first = argc > 1 ? argv[1] : L"";
    const std::wstring value = argc > 2 ? argv[2] : L"";
    const int count = argc;
    LocalFree(argv);
    if (count == 1) {
        return -1;
    }
    if (count == 3 && first == L"--autostart" && (value == L"on" || value == L"off")) {
        bool ok = false;
        const std::string told = SetAutostart(value == L"on", ok);
        MessageBoxA(nullptr, told.c_str(), "Larkspur",
                    MB_OK | (ok ? MB_ICONINFORMATION : MB_ICONERROR));
        return ok ? 0 : 1;
    }
    // Names the part that was not understood: `--autostart maybe` quotes 'maybe', `--start` quotes
    // '--start'.
    const std::wstring told = L"Unknown argument '" + (first == L"--autostart" ? value : first) +
                              L"'. Larkspur takes none, or --autostart on (start at login) or "
                              L"--autostart off.";
    MessageBoxW(nullptr, told.c_str(), L"Larkspur", MB_OK | MB_ICONERROR);
    return 2;
}

}  // namespace lk
