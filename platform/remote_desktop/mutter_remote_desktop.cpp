#include "platform/remote_desktop/mutter_remote_desktop.h"

#include <string_view>

namespace lk {
namespace {

constexpr const char* kService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";

bool Absent(const DBusError& error) {
    const std::string_view name = error.name();
    return name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
           name == "org.freedesktop.DBus.Error.UnknownObject" ||
           name == "org.freedesktop.DBus.Error.UnknownInterface" ||
           name == "org.freedesktop.DBus.Error.UnknownMethod";
}

}  // namespace

std::unique_ptr<MutterRemoteDesktop> MutterRemoteDesktop::Start(SessionBus& bus) {
    std::string session;
    try {
        const auto reply =
            bus.Call(bus.NewCall(kService, kPath, kService, "CreateSession"), kSetupCallTimeout);
        const char* path = nullptr;
        ThrowIfFailed(sd_bus_message_read(reply.get(), "o", &path), "reading mutter's session");
        session = path;
    } catch (const DBusError& error) {
        if (Absent(error)) {
            return nullptr;
        }
        throw;
    }
    std::unique_ptr<MutterRemoteDesktop> started(new MutterRemoteDesktop(bus, session));
    bus.Call(bus.NewCall(kService, session.c_str(), kSessionInterface, "Start"), kSetupCallTimeout);
    return started;
}

MutterRemoteDesktop::~MutterRemoteDesktop() {
    // Closing the connection ends the session as well; stopping it says so at once.
    try {
        bus_.Call(bus_.NewCall(kService, session_.c_str(), kSessionInterface, "Stop"),
                  kKeyCallTimeout);
    } catch (const DBusError&) {
        // Already gone with mutter.
    }
}

void MutterRemoteDesktop::NotifyKey(unsigned evdevCode, bool down) {
    auto call =
        bus_.NewCall(kService, session_.c_str(), kSessionInterface, "NotifyKeyboardKeycode");
    ThrowIfFailed(sd_bus_message_append(call.get(), "ub", evdevCode, down ? 1 : 0),
                  "making a key event");
    bus_.Call(call, kKeyCallTimeout);
}

}  // namespace lk
