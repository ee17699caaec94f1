// The virtual keyboard against a compositor of the test's own that refuses it, as a compositor
// does that grants virtual keyboards only to some clients: it ends the connection of a client
// that asks for one.

#include "platform/wayland/virtual_keyboard.h"

#include <gtest/gtest.h>
#include <wayland-server-protocol.h>

#include <cstdint>

#include "platform/sim/recording_notices.h"
#include "platform/wayland/wayland_connection.h"
#include "tests/platform/wayland/served_compositor.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace lk {
namespace {

// A compositor with a seat and the virtual keyboard manager, which answers a request for a
// virtual keyboard with a protocol error: that ends the client's connection.
class RefusingCompositor {
public:
    RefusingCompositor()
        : served_([](wl_display* display) {
              wl_global_create(display, &wl_seat_interface, 1, nullptr, &BindSeat);
              wl_global_create(display, &zwp_virtual_keyboard_manager_v1_interface, 1, nullptr,
                               &BindManager);
          }) {}

private:
    static void BindSeat(wl_client* client, void* /*data*/, std::uint32_t version,
                         std::uint32_t id) {
        wl_resource* seat =
            wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
        wl_resource_set_dispatcher(seat, &Ignore, nullptr, nullptr, nullptr);
    }
    static void BindManager(wl_client* client, void* /*data*/, std::uint32_t version,
                            std::uint32_t id) {
        wl_resource* manager = wl_resource_create(
            client, &zwp_virtual_keyboard_manager_v1_interface, static_cast<int>(version), id);
        wl_resource_set_dispatcher(manager, &Refuse, nullptr, nullptr, nullptr);
    }
    static int Ignore(const void* /*implementation*/, void* /*target*/, std::uint32_t /*opcode*/,
                      const wl_message* /*message*/, wl_argument* /*arguments*/) {
        return 0;
    }
    static int Refuse(const void* /*implementation*/, void* target, std::uint32_t /*opcode*/,
                      const wl_message* /*message*/, wl_argument* /*arguments*/) {
        wl_resource_post_error(static_cast<wl_resource*>(target), 0,
                               "virtual keyboards are not for this client");
        return 0;
    }

    ServedCompositor served_;
};

TEST(VirtualKeyboard, ARefusedKeyboardIsNoKeyboardAndLeavesTheConnectionFree) {
    const RefusingCompositor compositor;
    const auto connection = WaylandConnection::Connect();
    ASSERT_NE(connection, nullptr);
    RecordingNotices notices;
    EXPECT_EQ(VirtualKeyboard::Create(*connection, VirtualKeyboard::Pacing{}, notices), nullptr);
    // The keyboard given up has let go of the connection: another user of it gets the lock.
    EXPECT_TRUE(connection->Lock().owns_lock());
}

}  // namespace
}  // namespace lk
