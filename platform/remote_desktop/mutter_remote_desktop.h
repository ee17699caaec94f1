#pragma once
// mutter's own remote desktop interface (org.gnome.Mutter.RemoteDesktop), where no portal
// stands between: a session made and started by our connection, which mutter ends when that
// connection closes, so the connection is held for the session's life.

#include <memory>
#include <string>

#include "platform/remote_desktop/remote_desktop_session.h"
#include "platform/remote_desktop/session_bus.h"

namespace lk {

class MutterRemoteDesktop final : public RemoteDesktopSession {
public:
    // Null when mutter's interface is not on the bus. Throws DBusError when mutter refuses the
    // session. `bus` must outlive the session.
    static std::unique_ptr<MutterRemoteDesktop> Start(SessionBus& bus);
    ~MutterRemoteDesktop() override;
    MutterRemoteDesktop(const MutterRemoteDesktop&) = delete;
    MutterRemoteDesktop& operator=(const MutterRemoteDesktop&) = delete;

    void NotifyKey(unsigned evdevCode, bool down) override;

private:
    MutterRemoteDesktop(SessionBus& bus, std::string session)
        : bus_(bus), session_(std::move(session)) {}

    SessionBus& bus_;
    std::string session_;
};

}  // namespace lk
