#include "platform/remote_desktop/remote_desktop_injector.h"

#include "platform/remote_desktop/mutter_remote_desktop.h"
#include "platform/remote_desktop/portal_remote_desktop.h"

namespace lk {
namespace {

constexpr unsigned kLeftShift = 42;

}  // namespace

std::unique_ptr<RemoteDesktopInjector> RemoteDesktopInjector::Open(const RestoreTokenStore* tokens,
                                                                   INotices& notices) {
    auto bus = SessionBus::Open();
    if (bus == nullptr) {
        return nullptr;
    }
    std::unique_ptr<RemoteDesktopSession> session =
        PortalRemoteDesktop::Start(*bus, tokens, notices);
    Api api = Api::Portal;
    if (session == nullptr) {
        session = MutterRemoteDesktop::Start(*bus);
        api = Api::Mutter;
    }
    if (session == nullptr) {
        return nullptr;
    }
    std::unique_ptr<RemoteDesktopInjector> injector(
        new RemoteDesktopInjector(std::move(bus), api, notices));
    injector->session_ = std::move(session);
    if (!injector->SendKey(kLeftShift, true) || !injector->SendKey(kLeftShift, false)) {
        throw std::runtime_error("the remote desktop session ended as it started");
    }
    return injector;
}

RemoteDesktopInjector::~RemoteDesktopInjector() = default;

bool RemoteDesktopInjector::SendKey(unsigned evdevCode, bool down) {
    if (lost_) {
        return false;
    }
    try {
        session_->NotifyKey(evdevCode, down);
        return true;
    } catch (const DBusError& error) {
        lost_ = true;
        notices_.Report({NoticeKind::kRouteLost, std::string("the remote desktop session ended (") +
                                                     error.what() +
                                                     "); nothing more can be typed"});
        return false;
    }
}

}  // namespace lk
