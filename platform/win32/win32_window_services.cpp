/*
 * Forwards each window call to the user32 function of the same name and returns its result
 * unchanged.
 */
#include "platform/win32/win32_window_services.h"

namespace lk {

HWND Win32WindowServices::GetForegroundWindow() {
    // Without the leading ::, the name would find this method and recurse endlessly.
    return ::GetForegroundWindow();
}

BOOL Win32WindowServices::SetForegroundWindow(HWND window) {
    return ::SetForegroundWindow(window);
}

BOOL Win32WindowServices::EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
    return ::EnumWindows(callback, parameter);
}

BOOL Win32WindowServices::EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) {
    return ::EnumChildWindows(parent, callback, parameter);
}

int Win32WindowServices::GetWindowTextA(HWND window, char* buffer, int maxCount) {
    // For another process's window, user32 reads the stored caption without sending a message, so
    // a control's text there needs WM_GETTEXT through SendMessageTimeoutA.
    return ::GetWindowTextA(window, buffer, maxCount);
}

int Win32WindowServices::GetClassNameA(HWND window, char* buffer, int maxCount) {
    return ::GetClassNameA(window, buffer, maxCount);
}

LRESULT Win32WindowServices::SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT flags, UINT timeoutMs,
                                                 DWORD_PTR* result) {
    return ::SendMessageTimeoutA(window, message, wParam, lParam, flags, timeoutMs, result);
}

DWORD Win32WindowServices::CharLowerBuffA(char* text, DWORD length) {
    // The length alone bounds the work, so the text needs no terminating NUL.
    return ::CharLowerBuffA(text, length);
}

}  // namespace lk
