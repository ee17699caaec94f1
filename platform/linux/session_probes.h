#pragma once
// The route probes on the real session: the compositor's list of globals, the session bus's
// names, the uinput file's permissions.

#include <memory>

#include "platform/linux/route_probes.h"
#include "platform/remote_desktop/session_bus.h"
#include "platform/wayland/wayland_connection.h"

namespace lk {

class SessionProbes final : public IRouteProbes {
public:
    // `wayland` receives the connection to the compositor once it is reached, for the route that
    // types through it; it must outlive the probes.
    explicit SessionProbes(std::unique_ptr<WaylandConnection>& wayland) : wayland_(wayland) {}

    bool WaylandSession() override;
    bool CompositorReachable() override;
    bool Announced(std::string_view interface) override;
    bool BusNameServed(std::string_view name) override;
    bool UinputWritable() override;

private:
    std::unique_ptr<WaylandConnection>& wayland_;
    bool compositorAsked_ = false;
    std::unique_ptr<SessionBus> bus_;
    bool busAsked_ = false;
};

}  // namespace lk
