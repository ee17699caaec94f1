#include "platform/wayland/virtual_keyboard.h"

#include <wayland-client.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace lk {

std::unique_ptr<VirtualKeyboard> VirtualKeyboard::Create(WaylandConnection& connection,
                                                         Pacing pacing, INotices& notices) {
    // Declared before the lock, so that a keyboard given up goes once the lock is released: its
    // end takes the lock itself.
    std::unique_ptr<VirtualKeyboard> result;
    const auto lock = connection.Lock();
    if (connection.Find(zwp_virtual_keyboard_manager_v1_interface.name) == nullptr ||
        connection.seat() == nullptr) {
        return nullptr;
    }
    auto* manager = connection.Bind<zwp_virtual_keyboard_manager_v1>(
        zwp_virtual_keyboard_manager_v1_interface, 1, 1);
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, connection.seat());
    // The manager has no request of its own but this one, and none that ends it: its proxy
    // goes, the keyboard stays.
    zwp_virtual_keyboard_manager_v1_destroy(manager);
    result.reset(new VirtualKeyboard(connection, keyboard, pacing, notices));
    // Until the seat has seen a keymap and an event from the keyboard, its first keys can be
    // lost: both go out now, and the compositor handles them before anything is typed.
    result->injector_.UploadKeymap();
    if (!connection.Roundtrip()) {
        // A compositor that refuses virtual keyboards to this client ends the connection.
        return nullptr;
    }
    return result;
}

VirtualKeyboard::VirtualKeyboard(WaylandConnection& connection, zwp_virtual_keyboard_v1* keyboard,
                                 Pacing pacing, INotices& notices)
    : connection_(connection),
      injector_(connection, keyboard, keymap_, pacing.eventSpacing, pacing.textGap, notices),
      layout_(keymap_, injector_) {
    // The injector paces every event, the keymap's and the modifiers' too.
    keyboard_.emplace(layout_, injector_,
                      KeycodeKeyboard::Options{.eventSpacing = std::chrono::microseconds(0),
                                               .loans = &layout_,
                                               .keepHeldModifiers = true});
}

VirtualKeyboard::~VirtualKeyboard() {
    const auto lock = connection_.Lock();
    keyboard_.reset();
}

void VirtualKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) {
    const auto lock = connection_.Lock();
    keyboard_->keybd_event(vk, scan, flags, extraInfo);
}

SHORT VirtualKeyboard::GetKeyState(int vk) {
    const auto lock = connection_.Lock();
    return keyboard_->GetKeyState(vk);
}

SHORT VirtualKeyboard::VkKeyScanA(char ch) {
    const auto lock = connection_.Lock();
    return keyboard_->VkKeyScanA(ch);
}

UINT VirtualKeyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    const auto lock = connection_.Lock();
    return keyboard_->MapVirtualKeyA(code, mapType);
}

bool VirtualKeyboard::TypeCharacter(char32_t character) {
    const auto lock = connection_.Lock();
    return keyboard_->TypeCharacter(character);
}

}  // namespace lk
