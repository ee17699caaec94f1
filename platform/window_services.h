#pragma once
// Window services: the foreground window, the desktop's windows and their texts.

#include "platform/service_slot.h"
#include "platform/win_types.h"

namespace lk {

class IWindowServices {
public:
    static constexpr const char* kSeamName = "window services";
    virtual ~IWindowServices() = default;

    virtual HWND GetForegroundWindow() = 0;
    // Best effort: the platform may refuse to move the foreground.
    virtual BOOL SetForegroundWindow(HWND window) = 0;
    // Calls back once per top-level window on the calling thread before returning; a callback
    // result of 0 ends the walk.
    virtual BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter) = 0;
    // The same over every window inside `parent`: children, their children, and so on.
    virtual BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) = 0;
    // Copy at most maxCount - 1 characters and a NUL into buffer; return the characters copied.
    // An empty text when the window has none.
    virtual int GetWindowTextA(HWND window, char* buffer, int maxCount) = 0;
    virtual int GetClassNameA(HWND window, char* buffer, int maxCount) = 0;
    // Sends a message to a window, possibly of another program, and waits at most timeoutMs for
    // the answer. Returns 0 when the window did not answer in time (or is hung and
    // SMTO_ABORTIFHUNG is given); otherwise nonzero, with the message's result in *result.
    // With WM_GETTEXT, wParam is the buffer size and lParam the buffer's address.
    virtual LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT flags, UINT timeoutMs, DWORD_PTR* result) = 0;
    // Lower-cases `length` bytes in place in the ANSI code page, independent of the process locale.
    // Used for the window texts and the criteria alike, so that both are folded the same way.
    virtual DWORD CharLowerBuffA(char* text, DWORD length) = 0;
};

using WindowServicesSlot = ServiceSlot<IWindowServices>;

inline HWND GetForegroundWindow() {
    return WindowServicesSlot::Get().GetForegroundWindow();
}
inline BOOL SetForegroundWindow(HWND window) {
    return WindowServicesSlot::Get().SetForegroundWindow(window);
}
inline BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
    return WindowServicesSlot::Get().EnumWindows(callback, parameter);
}
inline BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) {
    return WindowServicesSlot::Get().EnumChildWindows(parent, callback, parameter);
}
inline int GetWindowTextA(HWND window, char* buffer, int maxCount) {
    return WindowServicesSlot::Get().GetWindowTextA(window, buffer, maxCount);
}
inline int GetClassNameA(HWND window, char* buffer, int maxCount) {
    return WindowServicesSlot::Get().GetClassNameA(window, buffer, maxCount);
}
inline LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT flags, UINT timeoutMs, DWORD_PTR* result) {
    return WindowServicesSlot::Get().SendMessageTimeoutA(window, message, wParam, lParam, flags,
                                                         timeoutMs, result);
}
inline DWORD CharLowerBuffA(char* text, DWORD length) {
    return WindowServicesSlot::Get().CharLowerBuffA(text, length);
}

}  // namespace lk
