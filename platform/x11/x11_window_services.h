#pragma once
// Window services on an X11 desktop through the window manager's EWMH properties: a window
// handle is the client window's XID.

#include <optional>
#include <string>
#include <vector>

#include "platform/window_services.h"
#include "platform/x11/x_connection.h"

namespace lk {

class X11WindowServices final : public IWindowServices {
public:
    // Uses `connection`, which must outlive the services.
    explicit X11WindowServices(XConnection& connection);

    HWND GetForegroundWindow() override;
    // Asks the window manager to activate the window and waits, at most kActivationWaitMs, until
    // it is active: activation is asynchronous, and the caller checks the foreground next.
    BOOL SetForegroundWindow(HWND window) override;
    BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter) override;
    BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) override;
    int GetWindowTextA(HWND window, char* buffer, int maxCount) override;
    int GetClassNameA(HWND window, char* buffer, int maxCount) override;
    // Only WM_GETTEXT, answered from the window's name as the server holds it: no client is
    // asked, so none can hold up a search.
    LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                UINT timeoutMs, DWORD_PTR* result) override;
    DWORD CharLowerBuffA(char* text, DWORD length) override;

    static constexpr int kActivationWaitMs = 250;

private:
    // The top-level client windows, from the window manager's list, or without a manager from
    // the root's children that carry WM_STATE (or hold a descendant that does).
    std::vector<XWindowId> ClientWindows();
    std::optional<XWindowId> ClientBelow(XWindowId window);
    std::vector<XWindowId> Descendants(XWindowId window);
    bool HasProperty(XWindowId window, XAtom property);
    // The window manager's EWMH check window, when one runs and says it is there.
    bool HasWindowManager();
    std::string Title(XWindowId window);
    std::string ClassName(XWindowId window);
    // The client that holds `window`, or the window itself when none is found.
    XWindowId TopLevelOf(XWindowId window);

    XConnection& connection_;
    XDisplay* display_;
    XAtom clientList_;
    XAtom activeWindow_;
    XAtom netWmName_;
    XAtom utf8String_;
    XAtom wmState_;
    XAtom supportingWmCheck_;
};

}  // namespace lk
