#include "platform/wayland/fake_input_injector.h"

#include "fake-input-client-protocol.h"

namespace lk {
namespace {

// What KWin shows the user, should it ever ask whether to allow the keys.
constexpr const char* kApplication = "Larkspur";
constexpr const char* kReason = "types the IDs of the RFID tags held at the reader";
// The first version with keys, and the one whose requests protocols/fake-input.xml describes.
constexpr std::uint32_t kKeysVersion = ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION;

}  // namespace

std::unique_ptr<FakeInputInjector> FakeInputInjector::Create(WaylandConnection& connection) {
    const auto lock = connection.Lock();
    // KWin announces it only to the programs a desktop entry grants it.
    auto* fakeInput = connection.Bind<org_kde_kwin_fake_input>(org_kde_kwin_fake_input_interface,
                                                               kKeysVersion, kKeysVersion);
    if (fakeInput == nullptr) {
        return nullptr;
    }
    // KWin drops the events of a client that has not said who it is.
    org_kde_kwin_fake_input_authenticate(fakeInput, kApplication, kReason);
    if (!connection.Roundtrip()) {
        org_kde_kwin_fake_input_destroy(fakeInput);
        return nullptr;
    }
    return std::unique_ptr<FakeInputInjector>(new FakeInputInjector(connection, fakeInput));
}

FakeInputInjector::~FakeInputInjector() {
    const auto lock = connection_.Lock();
    org_kde_kwin_fake_input_destroy(fakeInput_);
}

bool FakeInputInjector::SendKey(unsigned evdevCode, bool down) {
    const auto lock = connection_.Lock();
    org_kde_kwin_fake_input_keyboard_key(fakeInput_, evdevCode, down ? 1U : 0U);
    return connection_.Flush();
}

}  // namespace lk
