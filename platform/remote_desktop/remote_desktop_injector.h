#pragma once
// Keys pressed through GNOME's remote desktop: the desktop portal, where the user allows it once
// in a dialog, or else mutter's own interface. Both press the compositor's keys by evdev code
// through the user's layout; neither offers a window list. mutter makes the session's keyboard
// at its first key and gives it to the focused window with that key already down, which the
// window then ignores, so a harmless Shift goes first when the session starts.
//
// Every key is a call that waits for mutter's answer: a key is accepted or the session is known
// to be lost (mutter gone, the session ended or refused, no answer in time), and then nothing
// more is typed and the program says why.

#include <memory>

#include "platform/keycode/key_injector.h"
#include "platform/notices.h"
#include "platform/remote_desktop/remote_desktop_session.h"
#include "platform/remote_desktop/restore_token_store.h"
#include "platform/remote_desktop/session_bus.h"

namespace lk {

class RemoteDesktopInjector final : public IKeyInjector {
public:
    enum class Api { Portal, Mutter };

    // The portal where the session bus offers it with a keyboard, else mutter's interface; null
    // when there is neither. Throws std::runtime_error when one is there but gives no session
    // (the user refused, ...). `tokens` may be null. Notices go to `notices`, which must outlive
    // the injector.
    static std::unique_ptr<RemoteDesktopInjector> Open(const RestoreTokenStore* tokens,
                                                       INotices& notices);
    ~RemoteDesktopInjector() override;
    RemoteDesktopInjector(const RemoteDesktopInjector&) = delete;
    RemoteDesktopInjector& operator=(const RemoteDesktopInjector&) = delete;

    Api api() const { return api_; }
    bool SendKey(unsigned evdevCode, bool down) override;

private:
    RemoteDesktopInjector(std::unique_ptr<SessionBus> bus, Api api, INotices& notices)
        : bus_(std::move(bus)), api_(api), notices_(notices) {}

    // The session goes before the connection it lives on.
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<RemoteDesktopSession> session_;
    Api api_;
    INotices& notices_;
    bool lost_ = false;
};

}  // namespace lk
