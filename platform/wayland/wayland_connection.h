#pragma once
// A connection of our own to the Wayland compositor, shared by the keyboard and the window
// services. The compositor keeps sending events (window titles change at any time), and it drops
// a client that lets them pile up, so a thread of the connection reads them as they come. The
// listeners run on that thread or on a caller's; every use of the connection's objects happens
// under Lock().

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct org_kde_kwin_fake_input;
struct org_kde_kwin_keystate;
struct org_kde_plasma_window_management;
struct zwp_virtual_keyboard_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace lk {

class WaylandConnection {
public:
    // Connects to `name` (null: $WAYLAND_DISPLAY) and learns the compositor's globals; null when
    // no compositor is reachable.
    static std::unique_ptr<WaylandConnection> Connect(const char* name = nullptr);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    // The first seat; null when the compositor has none.
    wl_seat* seat() const { return seat_; }
    // The globals the routes need, null where the compositor does not offer them.
    zwp_virtual_keyboard_manager_v1* virtualKeyboards() const { return virtualKeyboards_; }
    // The window list announces every window as soon as it is bound, so its user binds it once
    // its listener is ready. Null when the compositor has none. The caller holds the lock.
    zwlr_foreign_toplevel_manager_v1* BindToplevels();
    // KWin's fake input, from version 4 on (the first with keys); KWin offers it only to the
    // programs a desktop entry grants it (X-KDE-Wayland-Interfaces).
    org_kde_kwin_fake_input* fakeInput() const { return fakeInput_; }
    // KWin's lock key states, granted the same way.
    org_kde_kwin_keystate* keyState() const { return keyState_; }
    // Plasma's window list, granted the same way; bound once, like the toplevels above.
    org_kde_plasma_window_management* BindPlasmaWindows();
    // Every interface the compositor announced.
    const std::vector<std::string>& interfaces() const { return interfaces_; }

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
    // Sends what is queued and waits until the compositor has handled it, dispatching the events
    // it sent before. The caller holds the lock. False once the connection is lost, or when the
    // compositor has not answered within seconds.
    bool Roundtrip();
    // Sends what is queued. The caller holds the lock. False once the connection is lost.
    bool Flush();
    // Starts the thread that reads and dispatches events while nobody else holds the lock.
    void StartReading();

private:
    explicit WaylandConnection(wl_display* display);
    void ReadEvents();

    static void Global(void* data, wl_registry* registry, unsigned name, const char* interface,
                       unsigned version);
    static void GlobalRemove(void* data, wl_registry* registry, unsigned name);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* virtualKeyboards_ = nullptr;
    unsigned toplevelsName_ = 0;
    unsigned toplevelsVersion_ = 0;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
    org_kde_kwin_keystate* keyState_ = nullptr;
    unsigned plasmaWindowsName_ = 0;
    unsigned plasmaWindowsVersion_ = 0;
    std::vector<std::string> interfaces_;

    // The compositor let the last round trip go unanswered.
    bool silent_ = false;
    std::mutex mutex_;
    int stopPipe_[2] = {-1, -1};
    std::thread reader_;
};

}  // namespace lk
