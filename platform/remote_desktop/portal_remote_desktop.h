#pragma once
// The desktop portal's remote desktop interface (org.freedesktop.portal.RemoteDesktop), through
// which GNOME lets an application press keys once the user has allowed it in a dialog. Every
// step (CreateSession, SelectDevices, Start) answers with a request object whose Response signal
// carries the outcome. The devices are asked for with persist_mode 2 and the restore token of
// the last run, so that the desktop does not ask again; the token of this run replaces it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/notices.h"
#include "platform/remote_desktop/remote_desktop_session.h"
#include "platform/remote_desktop/restore_token_store.h"
#include "platform/remote_desktop/session_bus.h"

namespace lk {

// The object path of the request that the sender `uniqueName` (":1.42") makes with `token`, as
// the portal forms it, so that its Response is listened for before the request is made.
std::string PortalRequestPath(const std::string& uniqueName, const std::string& token);

// A Response signal (u response, a{sv} results): its code and those results that are strings
// or object paths, or unsigned numbers.
struct PortalResponse {
    // 0: done; 1: the user refused; 2: ended another way.
    std::uint32_t code = 2;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::uint32_t> numbers;
};
PortalResponse ReadPortalResponse(sd_bus_message* signal);

class PortalRemoteDesktop final : public RemoteDesktopSession {
public:
    // Null when the bus has no remote desktop portal that offers a keyboard. Throws
    // std::runtime_error with the reason when no session can be had, the user's refusal among
    // them. `tokens` may be null (nowhere to keep a token: the user is asked at every start).
    // What the user must do is said on `notices`. `bus` must outlive the session.
    static std::unique_ptr<PortalRemoteDesktop> Start(SessionBus& bus,
                                                      const RestoreTokenStore* tokens,
                                                      INotices& notices);
    ~PortalRemoteDesktop() override;
    PortalRemoteDesktop(const PortalRemoteDesktop&) = delete;
    PortalRemoteDesktop& operator=(const PortalRemoteDesktop&) = delete;

    // The portal accepts keys for a session it has closed without a word, so its Closed signal
    // is read first.
    void NotifyKey(unsigned evdevCode, bool down) override;

private:
    PortalRemoteDesktop(SessionBus& bus, std::string session);
    static int OnClosed(sd_bus_message* signal, void* data, sd_bus_error* error);

    SessionBus& bus_;
    std::string session_;
    sd_bus_slot* closedSlot_ = nullptr;
    bool closed_ = false;
};

}  // namespace lk
