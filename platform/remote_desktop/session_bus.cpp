#include "platform/remote_desktop/session_bus.h"

#include <cerrno>
#include <cstring>

#include "platform/keycode/signals_held.h"

namespace lk {

void ThrowIfFailed(int result, const char* doing) {
    if (result < 0) {
        throw DBusError("", std::string(doing) + ": " + std::strerror(-result));
    }
}

std::unique_ptr<SessionBus> SessionBus::Open() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        return nullptr;
    }
    return std::unique_ptr<SessionBus>(new SessionBus(bus));
}

SessionBus::~SessionBus() {
    sd_bus_flush_close_unref(bus_);
}

std::string SessionBus::UniqueName() const {
    const char* name = nullptr;
    ThrowIfFailed(sd_bus_get_unique_name(bus_, &name), "asking the session bus for our name");
    return name;
}

bool SessionBus::Serves(const char* name) const {
    constexpr std::chrono::seconds kBusAnswerTime{2};
    auto owner = NewCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameHasOwner");
    ThrowIfFailed(sd_bus_message_append(owner.get(), "s", name), "asking for a bus name");
    const BusMessagePtr owned = Call(owner, kBusAnswerTime);
    int hasOwner = 0;
    ThrowIfFailed(sd_bus_message_read(owned.get(), "b", &hasOwner), "reading a bus name's owner");
    if (hasOwner != 0) {
        return true;
    }
    const BusMessagePtr activatable = Call(NewCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "ListActivatableNames"),
                                           kBusAnswerTime);
    ThrowIfFailed(sd_bus_message_enter_container(activatable.get(), 'a', "s"),
                  "reading the bus names started on demand");
    const char* started = nullptr;
    int read = 0;
    while ((read = sd_bus_message_read(activatable.get(), "s", &started)) > 0) {
        if (std::strcmp(started, name) == 0) {
            return true;
        }
    }
    ThrowIfFailed(read, "reading the bus names started on demand");
    return false;
}

BusMessagePtr SessionBus::NewCall(const char* destination, const char* path, const char* interface,
                                  const char* member) const {
    sd_bus_message* call = nullptr;
    ThrowIfFailed(sd_bus_message_new_method_call(bus_, &call, destination, path, interface, member),
                  "making a D-Bus call");
    return BusMessagePtr(call);
}

BusMessagePtr SessionBus::Call(const BusMessagePtr& call, std::chrono::microseconds timeout) const {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int result = 0;
    {
        const SignalsHeld held;
        result = sd_bus_call(bus_, call.get(), static_cast<std::uint64_t>(timeout.count()), &error,
                             &reply);
    }
    if (result < 0) {
        std::string name = error.name != nullptr ? error.name : "";
        std::string message = error.message != nullptr ? error.message : std::strerror(-result);
        sd_bus_error_free(&error);
        throw DBusError(std::move(name), message);
    }
    return BusMessagePtr(reply);
}

bool SessionBus::ProcessUntil(const std::function<bool()>& done,
                              std::chrono::steady_clock::duration timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const int processed = sd_bus_process(bus_, nullptr);
        ThrowIfFailed(processed, "reading the session bus");
        if (processed > 0) {
            continue;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return false;
        }
        const int waited = sd_bus_wait(
            bus_, static_cast<std::uint64_t>(
                      std::chrono::duration_cast<std::chrono::microseconds>(left).count()));
        if (waited != -EINTR) {
            ThrowIfFailed(waited, "waiting on the session bus");
        }
    }
    return true;
}

}  // namespace lk
