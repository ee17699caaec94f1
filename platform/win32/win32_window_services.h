/*
 * Declares a stateless adapter that puts the real desktop behind the IWindowServices interface.
 */
#pragma once
// The window services seam on user32: the desktop's own windows, texts and foreground.

#include "platform/window_services.h"

namespace lk {

class Win32WindowServices final : public IWindowServices {
public:
    HWND GetForegroundWindow() override;
    BOOL SetForegroundWindow(HWND window) override;
    // The walk ends before the call returns, so parameter may carry the address of a caller's
    // local variable.
    BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter) override;
    BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) override;
    // The NUL counts towards maxCount: 8 leaves room for 7 characters.
    int GetWindowTextA(HWND window, char* buffer, int maxCount) override;
    int GetClassNameA(HWND window, char* buffer, int maxCount) override;
    LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                UINT timeoutMs, DWORD_PTR* result) override;
    DWORD CharLowerBuffA(char* text, DWORD length) override;
};

}  // namespace lk
