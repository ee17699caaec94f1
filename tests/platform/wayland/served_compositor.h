#pragma once
// A compositor served on a thread of the test's own, with only the globals the test announces;
// the next WaylandConnection::Connect in the process reaches it.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <wayland-server-core.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace lk {

class ServedCompositor {
public:
    // `announce` makes the compositor's globals on its display before the client connects; none
    // at all without it, as GNOME's announces no window list.
    explicit ServedCompositor(const std::function<void(wl_display*)>& announce = {})
        : display_(wl_display_create()) {
        if (announce) {
            announce(display_);
        }
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            ADD_FAILURE() << "no socket pair";
            return;
        }
        wl_client_create(display_, ends[0]);
        // libwayland takes the socket from the environment, and forgets the variable.
        setenv("WAYLAND_SOCKET", std::to_string(ends[1]).c_str(), 1);
        thread_ = std::thread([this] { wl_display_run(display_); });
    }
    ~ServedCompositor() {
        wl_display_terminate(display_);
        if (thread_.joinable()) {
            thread_.join();
        }
        wl_display_destroy(display_);
    }
    ServedCompositor(const ServedCompositor&) = delete;
    ServedCompositor& operator=(const ServedCompositor&) = delete;

private:
    wl_display* display_;
    std::thread thread_;
};

}  // namespace lk
