#pragma once
// The windows of KWin, from Plasma's window list (org_kde_plasma_window_management): a window's
// text is its title, its class the application id, the foreground window the one KWin marks
// active, and activating a window is asking KWin to set that mark. Windows hold no child
// windows. KWin offers the list only to a program that a desktop entry grants it, as it does
// fake input; without it no window is known and the foreground cannot be moved, which the program
// says at start.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/wayland/wayland_connection.h"
#include "platform/window_services.h"

struct org_kde_plasma_window;
struct org_kde_plasma_window_management;

namespace lk {

class PlasmaWindowServices final : public IWindowServices {
public:
    // `connection` must outlive the services.
    explicit PlasmaWindowServices(WaylandConnection& connection);
    ~PlasmaWindowServices() override;
    PlasmaWindowServices(const PlasmaWindowServices&) = delete;
    PlasmaWindowServices& operator=(const PlasmaWindowServices&) = delete;

    // False when the compositor offers no window list.
    bool Available() const;

    HWND GetForegroundWindow() override;
    // Asks KWin to activate the window and waits until it has handled the request.
    BOOL SetForegroundWindow(HWND window) override;
    BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter) override;
    BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) override;
    int GetWindowTextA(HWND window, char* buffer, int maxCount) override;
    int GetClassNameA(HWND window, char* buffer, int maxCount) override;
    LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                UINT timeoutMs, DWORD_PTR* result) override;
    DWORD CharLowerBuffA(char* text, DWORD length) override;

    struct Window {
        PlasmaWindowServices* owner = nullptr;
        std::uintptr_t id = 0;
        org_kde_plasma_window* handle = nullptr;
        std::string title;
        std::string appId;
        bool active = false;
        // Until KWin has sent everything it knows, the window is not listed.
        bool complete = false;
    };

    // Called on the connection's thread with its lock held.
    void OnWindow(const char* uuid);
    void OnUnmapped(Window& window);

private:
    // The window's texts as the program's code page has them; nothing for a window that is gone.
    bool Texts(HWND window, std::string* title, std::string* appId);

    WaylandConnection& connection_;
    org_kde_plasma_window_management* manager_ = nullptr;
    std::uintptr_t nextId_ = 1;
    // Windows are numbered rather than named by address, so that a window that is gone is never
    // mistaken for one that came later at the same address.
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows_;
};

}  // namespace lk
