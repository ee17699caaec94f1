#pragma once
// The windows of a wlroots compositor, from its list of toplevels (foreign-toplevel management):
// a window's text is its title, its class the application id, the foreground window the one the
// compositor marks activated. Toplevels hold no child windows. Where the compositor offers no
// list, no window is known and the foreground cannot be moved, which the program says at start.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/wayland/wayland_connection.h"
#include "platform/window_services.h"

struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace lk {

class ToplevelWindowServices final : public IWindowServices {
public:
    // `connection` must outlive the services.
    explicit ToplevelWindowServices(WaylandConnection& connection);
    ~ToplevelWindowServices() override;
    ToplevelWindowServices(const ToplevelWindowServices&) = delete;
    ToplevelWindowServices& operator=(const ToplevelWindowServices&) = delete;

    // False when the compositor offers no window list.
    bool Available() const;

    HWND GetForegroundWindow() override;
    // Asks the compositor to activate the window and waits until it has handled the request.
    BOOL SetForegroundWindow(HWND window) override;
    BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter) override;
    BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) override;
    int GetWindowTextA(HWND window, char* buffer, int maxCount) override;
    int GetClassNameA(HWND window, char* buffer, int maxCount) override;
    LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                UINT timeoutMs, DWORD_PTR* result) override;
    DWORD CharLowerBuffA(char* text, DWORD length) override;

    struct Toplevel {
        ToplevelWindowServices* owner = nullptr;
        std::uintptr_t id = 0;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::string title;
        std::string appId;
        bool activated = false;
    };

private:
    static void Announced(void* data, struct zwlr_foreign_toplevel_manager_v1* manager,
                          zwlr_foreign_toplevel_handle_v1* handle);
    static void Closed(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    static void Finished(void* data, struct zwlr_foreign_toplevel_manager_v1* manager);
    // The window's texts as the program's code page has them; nothing for a window that is gone.
    bool Texts(HWND window, std::string* title, std::string* appId);

    WaylandConnection& connection_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    bool available_ = false;
    std::uintptr_t nextId_ = 1;
    // Handles are numbered rather than named by address, so that a window that is gone is never
    // mistaken for one that came later at the same address.
    std::map<std::uintptr_t, std::unique_ptr<Toplevel>> toplevels_;
};

}  // namespace lk
