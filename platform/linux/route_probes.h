#pragma once
// What the choice of a keyboard route asks of the session. Every answer is cheap and changes
// nothing the user could see: no dialog, no key, no device, no window. Opening a route may do
// any of these, so only the route chosen is opened.

#include <string_view>

namespace lk {

class IRouteProbes {
public:
    virtual ~IRouteProbes() = default;
    // $WAYLAND_DISPLAY is set: the session is a Wayland one.
    virtual bool WaylandSession() = 0;
    // The compositor takes our connection. Asked once; the connection is kept for the route.
    virtual bool CompositorReachable() = 0;
    // The compositor announced the global `interface` to this program; false without one.
    virtual bool Announced(std::string_view interface) = 0;
    // The session bus has an owner for `name`, or starts one when it is called.
    virtual bool BusNameServed(std::string_view name) = 0;
    // This user may write the kernel's uinput file.
    virtual bool UinputWritable() = 0;
};

}  // namespace lk
