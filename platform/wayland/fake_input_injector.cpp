#include "platform/wayland/fake_input_injector.h"

#include "fake-input-client-protocol.h"

namespace lk {
namespace {

// What KWin shows the user, should it ever ask whether to allow the keys.
constexpr const char* kApplication = "Larkspur";
constexpr const char* kReason = "types the IDs of the RFID tags held at the reader";

}  // namespace

std::unique_ptr<FakeInputInjector> FakeInputInjector::Create(WaylandConnection& connection) {
    const auto lock = connection.Lock();
    if (connection.fakeInput() == nullptr) {
        return nullptr;
    }
    // KWin drops the events of a client that has not said who it is.
    org_kde_kwin_fake_input_authenticate(connection.fakeInput(), kApplication, kReason);
    if (!connection.Roundtrip()) {
        return nullptr;
    }
    return std::unique_ptr<FakeInputInjector>(new FakeInputInjector(connection));
}

bool FakeInputInjector::SendKey(unsigned evdevCode, bool down) {
    const auto lock = connection_.Lock();
    org_kde_kwin_fake_input_keyboard_key(connection_.fakeInput(), evdevCode, down ? 1U : 0U);
    return connection_.Flush();
}

}  // namespace lk
