#pragma once
// A remote desktop session of the compositor that larkspur presses keys through: GNOME's portal
// or mutter's own interface (see RemoteDesktopInjector).

#include <chrono>

namespace lk {

class RemoteDesktopSession {
public:
    virtual ~RemoteDesktopSession() = default;
    // One key by its evdev code. Throws DBusError when the session is gone or does not answer.
    virtual void NotifyKey(unsigned evdevCode, bool down) = 0;
};

// How long a key may take to be accepted before the session counts as lost.
inline constexpr std::chrono::seconds kKeyCallTimeout{2};
// How long setting a session up may take, the user's answer to a permission dialog aside.
inline constexpr std::chrono::seconds kSetupCallTimeout{10};

}  // namespace lk
