#pragma once
// Our connection to the user's D-Bus session bus, through systemd's sd-bus. It is used from one
// thread at a time and reads nothing on its own: a call waits for its reply, and signals are
// read while the caller waits for one (ProcessUntil).

#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace lk {

// A failed call: the D-Bus error's name (org.freedesktop.DBus.Error.ServiceUnknown, ...) and its
// message, or for a broken connection an empty name and the system's error text.
class DBusError : public std::runtime_error {
public:
    DBusError(std::string name, const std::string& message)
        : std::runtime_error(message), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

struct BusMessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using BusMessagePtr = std::unique_ptr<sd_bus_message, BusMessageUnref>;

class SessionBus {
public:
    // Null when there is no session bus ($DBUS_SESSION_BUS_ADDRESS, $XDG_RUNTIME_DIR/bus).
    static std::unique_ptr<SessionBus> Open();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    sd_bus* get() const { return bus_; }
    // Our name on the bus (":1.42").
    std::string UniqueName() const;
    // Whether `name` has an owner on the bus, or the bus starts one when it is called: asked of
    // the bus itself, so that nothing is started. Throws DBusError.
    bool Serves(const char* name) const;

    // A method call to fill with sd_bus_message_append.
    BusMessagePtr NewCall(const char* destination, const char* path, const char* interface,
                          const char* member) const;
    // Sends the call and waits at most `timeout` for its reply. Throws DBusError.
    BusMessagePtr Call(const BusMessagePtr& call, std::chrono::microseconds timeout) const;
    // Handles incoming messages (signals reach the handlers of their matches) until `done` says
    // so; false when `timeout` passes first. Throws DBusError when the connection breaks.
    bool ProcessUntil(const std::function<bool()>& done,
                      std::chrono::steady_clock::duration timeout) const;

private:
    explicit SessionBus(sd_bus* bus) : bus_(bus) {}
    sd_bus* bus_;
};

// Throws DBusError for a negative sd-bus result (an errno), naming what was being done.
void ThrowIfFailed(int result, const char* doing);

}  // namespace lk
