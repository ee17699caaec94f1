#include "platform/linux/session_probes.h"

#include <cstdlib>
#include <string>

#include "platform/uinput/uinput_access.h"

namespace lk {

bool SessionProbes::WaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display != nullptr && *display != '\0';
}

bool SessionProbes::CompositorReachable() {
    if (!compositorAsked_) {
        compositorAsked_ = true;
        wayland_ = WaylandConnection::Connect();
    }
    return wayland_ != nullptr;
}

bool SessionProbes::Announced(std::string_view interface) {
    if (!CompositorReachable()) {
        return false;
    }
    const auto lock = wayland_->Lock();
    return wayland_->Find(interface) != nullptr;
}

bool SessionProbes::BusNameServed(std::string_view name) {
    if (!busAsked_) {
        busAsked_ = true;
        bus_ = SessionBus::Open();
    }
    if (bus_ == nullptr) {
        return false;
    }
    try {
        return bus_->Serves(std::string(name).c_str());
    } catch (const DBusError&) {
        // A bus that cannot answer this cannot carry a remote desktop either.
        return false;
    }
}

bool SessionProbes::UinputWritable() {
    return UinputAccessProblem(UinputPath()).empty();
}

}  // namespace lk
