#include "platform/wayland/compositor_keymap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <string_view>

namespace lk {
namespace {

void Keymap(void* data, wl_keyboard* /*keyboard*/, std::uint32_t format, std::int32_t fd,
            std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) {
        return;
    }
    const auto* text = static_cast<const char*>(mapped);
    // The text ends with a NUL, which the keymap compiler does not take as part of it.
    XkbKeymapPtr keymap = KeymapFromText(std::string_view(text, strnlen(text, size)));
    munmap(mapped, size);
    if (keymap) {
        static_cast<CompositorKeymap*>(data)->OnKeymap(std::move(keymap));
    }
}

void Enter(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, wl_surface* /*surface*/,
           wl_array* /*keys*/) {
    static_cast<CompositorKeymap*>(data)->OnFocus(true);
}
void Leave(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
           wl_surface* /*surface*/) {
    static_cast<CompositorKeymap*>(data)->OnFocus(false);
}
void Key(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
         std::uint32_t /*time*/, std::uint32_t /*key*/, std::uint32_t /*state*/) {}

void Modifiers(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
               std::uint32_t /*depressed*/, std::uint32_t /*latched*/, std::uint32_t locked,
               std::uint32_t group) {
    static_cast<CompositorKeymap*>(data)->OnModifiers(group, locked);
}

void RepeatInfo(void* /*data*/, wl_keyboard* /*keyboard*/, std::int32_t /*rate*/,
                std::int32_t /*delay*/) {}

const wl_keyboard_listener kListener = {
    .keymap = Keymap,
    .enter = Enter,
    .leave = Leave,
    .key = Key,
    .modifiers = Modifiers,
    .repeat_info = RepeatInfo,
};

}  // namespace

std::unique_ptr<CompositorKeymap> CompositorKeymap::Create(WaylandConnection& connection) {
    // Made before the lock is taken, so that a keymap given up below is destroyed after the lock
    // is let go: its destructor takes the lock itself.
    std::unique_ptr<CompositorKeymap> keymap;
    const auto lock = connection.Lock();
    if (connection.seat() == nullptr) {
        return nullptr;
    }
    keymap.reset(new CompositorKeymap(connection, wl_seat_get_keyboard(connection.seat())));
    // The keymap comes right after the keyboard is made; a second round trip gives a
    // compositor that sends it from its next loop time to do so.
    for (int round = 0; round < 2 && !keymap->keymap_; ++round) {
        if (!connection.Roundtrip()) {
            return nullptr;
        }
    }
    return keymap->keymap_ ? std::move(keymap) : nullptr;
}

CompositorKeymap::CompositorKeymap(WaylandConnection& connection, wl_keyboard* keyboard)
    : connection_(connection), keyboard_(keyboard) {
    wl_keyboard_add_listener(keyboard_, &kListener, this);
}

CompositorKeymap::~CompositorKeymap() {
    const auto lock = connection_.Lock();
    wl_keyboard_destroy(keyboard_);
}

void CompositorKeymap::OnKeymap(XkbKeymapPtr keymap) {
    keymap_ = std::move(keymap);
    ++generation_;
    // A new keymap starts in its first group; the compositor says otherwise if it is not.
    group_ = 0;
}

void CompositorKeymap::OnFocus(bool focused) {
    focused_ = focused;
}

void CompositorKeymap::OnModifiers(unsigned group, std::uint32_t locked) {
    group_ = group;
    locked_ = locked;
}

LayoutState CompositorKeymap::Current() {
    const auto lock = connection_.Lock();
    connection_.Roundtrip();
    return LayoutState{
        .keymap = keymap_,
        .generation = generation_,
        .group = group_,
        .groupKnown = focused_ || (keymap_ && xkb_keymap_num_layouts(keymap_.get()) <= 1),
        .lockedModifiers = locked_,
    };
}

}  // namespace lk
