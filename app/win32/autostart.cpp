/*
 * Writes or deletes one value under the user's Run key and turns the outcome into a sentence for
 * the user. SetAutostart opens the key, applies the change and closes the key. The registry code
 * it ends with decides both `ok` and the text, and ErrorText words a failure.
 */
#include "app/win32/autostart.h"

#include <windows.h>

#include <vector>

namespace lk {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kValueName = L"Larkspur";

std::string ErrorText(LONG code) {
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    std::string message = text;
    // System messages end in a line break, which would split the sentence the text is put into. A
    // code without a system text falls back to its number, such as "error 5".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

// This program's full path, in quotes, since it may hold spaces.
std::wstring QuotedProgramPath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit returns the buffer's full size. For 300 characters the first
        // call returns 260, the buffer doubles to 520, and the next call returns 300.
        if (length < path.size()) {
            return L"\"" + std::wstring(path.data(), length) + L"\"";
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string SetAutostart(bool on, bool& ok) {
    HKEY run = nullptr;
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &run, nullptr);
    if (result == ERROR_SUCCESS) {
        if (on) {
            const std::wstring command = QuotedProgramPath();
            // The size is in bytes and counts the terminating NUL: a quoted command of 10
            // characters is stored as 22 bytes.
            result = RegSetValueExW(run, kValueName, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(command.c_str()),
                                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        } else {
            result = RegDeleteValueW(run, kValueName);
            // Nothing to remove is what was asked for.
            if (result == ERROR_FILE_NOT_FOUND) {
                result = ERROR_SUCCESS;
            }
        }
        RegCloseKey(run);
    }
    ok = result == ERROR_SUCCESS;
    if (!ok) {
        return std::string("Larkspur could not ") +
               (on ? "set itself to start at login" : "remove its start at login") + ": " +
               ErrorText(result);
    }
    return on ? "Larkspur will start when you log in to Windows, from where this larkspur.exe "
                "is now. If you move it, run it once more with --autostart on."
              : "Larkspur will no longer start when you log in to Windows.";
}

}  // namespace lk
