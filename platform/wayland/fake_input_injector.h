#pragma once
// Keys through KWin's fake input (org_kde_kwin_fake_input): KWin presses them on its own seat
// keyboard, so they type whatever the user's layout has on them. KWin offers the interface only
// to a program that a desktop entry names in its Exec= line and grants it with
// X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input; the program then says who it is before its
// first key.

#include <memory>

#include "platform/keycode/key_injector.h"
#include "platform/wayland/wayland_connection.h"

struct org_kde_kwin_fake_input;

namespace lk {

class FakeInputInjector final : public IKeyInjector {
public:
    // Null when the compositor offers no fake input with keys (version 4). `connection` must
    // outlive the injector.
    static std::unique_ptr<FakeInputInjector> Create(WaylandConnection& connection);
    FakeInputInjector(const FakeInputInjector&) = delete;
    FakeInputInjector& operator=(const FakeInputInjector&) = delete;
    ~FakeInputInjector() override;

    bool SendKey(unsigned evdevCode, bool down) override;

private:
    FakeInputInjector(WaylandConnection& connection, org_kde_kwin_fake_input* fakeInput)
        : connection_(connection), fakeInput_(fakeInput) {}

    WaylandConnection& connection_;
    org_kde_kwin_fake_input* fakeInput_;
};

}  // namespace lk
