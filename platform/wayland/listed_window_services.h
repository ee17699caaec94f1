#pragma once
// The windows of a compositor that lists its windows to a client (wlroots' foreign-toplevel
// management, Plasma's window list): a window's text is its title, its class the application id,
// the foreground window the one the compositor marks active. Listed windows hold no child
// windows. A protocol's services fill the list from its events and ask the compositor to
// activate a window; the rest is the same for every list.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/wayland/wayland_connection.h"
#include "platform/window_services.h"

namespace lk {

class ListedWindowServices : public IWindowServices {
public:
    ListedWindowServices(const ListedWindowServices&) = delete;
    ListedWindowServices& operator=(const ListedWindowServices&) = delete;

    // False when the compositor offers no window list.
    virtual bool Available() const = 0;

    HWND GetForegroundWindow() override;
    // Asks the compositor to activate the window and waits until it has handled the request.
    BOOL SetForegroundWindow(HWND window) override;
    // FALSE when the compositor offers no window list.
    BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter) override;
    BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) override;
    int GetWindowTextA(HWND window, char* buffer, int maxCount) override;
    int GetClassNameA(HWND window, char* buffer, int maxCount) override;
    LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                UINT timeoutMs, DWORD_PTR* result) override;
    DWORD CharLowerBuffA(char* text, DWORD length) override;

    // One window as the compositor describes it; a protocol's own kind adds its handle.
    struct Window {
        virtual ~Window() = default;
        ListedWindowServices* owner = nullptr;
        std::uintptr_t id = 0;
        std::string title;
        std::string appId;
        bool active = false;
        // A window is listed once the compositor has sent what it knows of it.
        bool complete = true;
    };

protected:
    // `connection` must outlive the services.
    explicit ListedWindowServices(WaylandConnection& connection) : connection_(connection) {}
    ~ListedWindowServices() override = default;

    // Numbers the window and lists it. Called with the connection's lock held.
    Window& Add(std::unique_ptr<Window> window);
    void Remove(const Window& window) { windows_.erase(window.id); }
    // Asks the compositor to activate the window; false when it cannot be asked. Called with the
    // connection's lock held.
    virtual bool Activate(Window& window) = 0;

    WaylandConnection& connection_;
    // Windows are numbered rather than named by address, so that a window that is gone is never
    // mistaken for one that came later at the same address.
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows_;

private:
    // The window's texts as the program's code page has them; nothing for a window that is gone.
    bool Texts(HWND window, std::string* title, std::string* appId);

    std::uintptr_t nextId_ = 1;
};

}  // namespace lk
