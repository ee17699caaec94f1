#include "platform/wayland/wayland_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace lk {

std::unique_ptr<WaylandConnection> WaylandConnection::Connect(const char* name) {
    wl_display* display = wl_display_connect(name);
    if (display == nullptr) {
        return nullptr;
    }
    // The object owns the display from here on, so a failed first round trip disconnects it
    // through the destructor.
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    if (!connection->Roundtrip()) {
        return nullptr;
    }
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
    static const wl_registry_listener listener = {
        .global = &WaylandConnection::Announced,
        .global_remove = &WaylandConnection::Withdrawn,
    };
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
}

WaylandConnection::~WaylandConnection() {
    if (reader_.joinable()) {
        const char stop = 1;
        (void)!write(stopPipe_[1], &stop, 1);
        reader_.join();
    }
    for (const int fd : stopPipe_) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    wl_registry_destroy(registry_);
    Roundtrip();
    wl_display_disconnect(display_);
}

void WaylandConnection::Announced(void* data, wl_registry* /*registry*/, std::uint32_t name,
                                  const char* interface, std::uint32_t version) {
    static_cast<WaylandConnection*>(data)->globals_.push_back(
        Global{.name = name, .interface = interface, .version = version});
}

void WaylandConnection::Withdrawn(void* data, wl_registry* /*registry*/, std::uint32_t name) {
    auto& globals = static_cast<WaylandConnection*>(data)->globals_;
    std::erase_if(globals, [name](const Global& global) { return global.name == name; });
}

const WaylandConnection::Global* WaylandConnection::Find(std::string_view interface) const {
    const auto found =
        std::find_if(globals_.begin(), globals_.end(),
                     [interface](const Global& global) { return global.interface == interface; });
    return found == globals_.end() ? nullptr : &*found;
}

void* WaylandConnection::BindGlobal(const wl_interface& interface, std::uint32_t lowest,
                                    std::uint32_t highest) {
    const Global* global = Find(interface.name);
    if (global == nullptr || global->version < lowest) {
        return nullptr;
    }
    return wl_registry_bind(registry_, global->name, &interface,
                            std::min(global->version, highest));
}

wl_seat* WaylandConnection::seat() {
    if (seat_ == nullptr) {
        seat_ = Bind<wl_seat>(wl_seat_interface, 1, 1);
    }
    return seat_;
}

namespace {

// Long enough for a compositor busy with its own work, short enough that a compositor which has
// stopped answering (stopped, or stuck) does not hang the program: its callers go on, typing
// nothing more. Once it has failed to answer, it gets only a moment until it answers again, so
// that callers that ask again and again (a target window looked for) do not wait each time.
constexpr std::chrono::milliseconds kAnswerTime{5000};
constexpr std::chrono::milliseconds kAnswerTimeWhileSilent{100};

void Answered(void* data, wl_callback* /*callback*/, std::uint32_t /*serial*/) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener kAnswerListener = {.done = Answered};

}  // namespace

bool WaylandConnection::Roundtrip() {
    // As wl_display_roundtrip, but with a deadline. The reader thread may be waiting to read at
    // the same time; libwayland lets both read, and only we dispatch, since we hold the lock.
    bool answered = false;
    // The compositor handles requests in order, so the done event of this one proves that the
    // earlier ones were handled.
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &kAnswerListener, &answered);
    const auto deadline =
        std::chrono::steady_clock::now() + (silent_ ? kAnswerTimeWhileSilent : kAnswerTime);
    bool lost = false;
    while (!answered && !lost) {
        // A nonzero result means events are already queued. They have to be dispatched before this
        // thread may register to read, and one of them may be the awaited answer.
        if (wl_display_prepare_read(display_) != 0) {
            lost = wl_display_dispatch_pending(display_) < 0;
            continue;
        }
        // Recomputed before each wait, so other events arriving do not restart the time allowed.
        // The cast truncates: 0.9 ms left counts as 0 and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd in{wl_display_get_fd(display_), POLLIN, 0};
        // The flush precedes the poll, since an unsent sync request could never be answered. A
        // successful prepare must be paired with a read or a cancel, or other reading threads
        // block.
        if (!Flush() || left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) == 0) {
            wl_display_cancel_read(display_);
            break;
        }
        if ((in.revents & POLLIN) == 0) {
            wl_display_cancel_read(display_);
            lost = errno != EINTR && (in.revents & (POLLHUP | POLLERR)) != 0;
            continue;
        }
        lost = wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0;
    }
    // The callback holds a pointer to the local `answered`; destroying it keeps a late done event
    // from writing to a stack frame that is gone.
    wl_callback_destroy(callback);
    // After a timeout the next call gets a deadline of 100 ms instead of 5000 ms; an answer
    // restores the long one.
    silent_ = !answered && !lost;
    return answered;
}

bool WaylandConnection::Flush() {
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) {
            return false;
        }
        pollfd out{wl_display_get_fd(display_), POLLOUT, 0};
        poll(&out, 1, 100);
    }
    return true;
}

// A second call changes nothing. If the pipe cannot be created there is no thread, and events are
// dispatched only inside Roundtrip.
void WaylandConnection::StartReading() {
    if (reader_.joinable() || pipe2(stopPipe_, O_CLOEXEC) != 0) {
        return;
    }
    reader_ = std::thread([this] { ReadEvents(); });
}

void WaylandConnection::ReadEvents() {
    for (;;) {
        {
            // Covers dispatching and preparing, and ends before the poll, so callers can use the
            // connection while this thread sleeps.
            const auto lock = Lock();
            while (wl_display_prepare_read(display_) != 0) {
                if (wl_display_dispatch_pending(display_) < 0) {
                    return;
                }
            }
            wl_display_flush(display_);
        }
        pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            wl_display_cancel_read(display_);
            return;
        }
        // Tested before the socket so that waiting events cannot delay shutdown. An interrupted
        // poll leaves both revents at 0 and starts a new round through the cancel below.
        if ((fds[1].revents & POLLIN) != 0) {
            wl_display_cancel_read(display_);
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            wl_display_cancel_read(display_);
            if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
                return;
            }
            continue;
        }
        // Runs without the lock: a Roundtrip holding it waits in its own read until this thread
        // has read or cancelled, so locking first would deadlock.
        if (wl_display_read_events(display_) < 0) {
            return;
        }
        const auto lock = Lock();
        if (wl_display_dispatch_pending(display_) < 0) {
            return;
        }
    }
}

}  // namespace lk
