#pragma once
// A connection of our own to the Wayland compositor, shared by the keyboard and the window
// services. It keeps the list of the compositor's globals; each route binds the interfaces it
// uses from it, so a new route needs nothing of the connection. The compositor keeps sending events
// (window titles change at any time), and it drops a client that lets them pile up, so a thread of
// the connection reads them as they come. The listeners run on that thread or on a caller's; every
// use of the connection's objects happens under Lock().

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_seat;

namespace lk {

class WaylandConnection {
public:
    // Connects to `name` (null: $WAYLAND_DISPLAY) and learns the compositor's globals; null when
    // no compositor is reachable.
    static std::unique_ptr<WaylandConnection> Connect(const char* name = nullptr);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    // A global the compositor announced: what a route binds its interface from.
    struct Global {
        std::uint32_t name;
        std::string interface;
        std::uint32_t version;
    };

    wl_display* display() const { return display_; }
    // The globals the compositor has announced and not withdrawn, in its order. The caller holds
    // the lock once events are read on the connection's thread.
    const std::vector<Global>& globals() const { return globals_; }
    // The first announced global of `interface`; null when there is none.
    const Global* Find(std::string_view interface) const;
    // Binds the first announced global of `interface` at its version, up to `highest`; null when
    // none is announced, or only below `lowest`. The object is the caller's, to destroy. The
    // caller holds the lock.
    template <typename Object>
    Object* Bind(const wl_interface& interface, std::uint32_t lowest, std::uint32_t highest) {
        return static_cast<Object*>(BindGlobal(interface, lowest, highest));
    }
    // The first seat, bound the first time it is asked for and kept for every user; null when
    // the compositor has none. The caller holds the lock.
    wl_seat* seat();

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

    void* BindGlobal(const wl_interface& interface, std::uint32_t lowest, std::uint32_t highest);

    static void Announced(void* data, wl_registry* registry, std::uint32_t name,
                          const char* interface, std::uint32_t version);
    static void Withdrawn(void* data, wl_registry* registry, std::uint32_t name);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::vector<Global> globals_;

    // The compositor let the last round trip go unanswered.
    bool silent_ = false;
    std::mutex mutex_;
    int stopPipe_[2] = {-1, -1};
    std::thread reader_;
};

}  // namespace lk
