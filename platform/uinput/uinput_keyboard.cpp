#include "platform/uinput/uinput_keyboard.h"

#include <ostream>

namespace lk {

std::unique_ptr<UinputKeyboard> UinputKeyboard::Open(WaylandConnection& connection,
                                                     const std::string& path,
                                                     std::ostream& notices) {
    auto keymap = CompositorKeymap::Create(connection);
    if (keymap == nullptr) {
        return nullptr;
    }
    auto device = UinputDevice::Open(path, UinputDevice::Options{.notices = &notices});
    return std::unique_ptr<UinputKeyboard>(
        new UinputKeyboard(std::move(keymap), std::move(device), notices));
}

UinputKeyboard::UinputKeyboard(std::unique_ptr<CompositorKeymap> keymap,
                               std::unique_ptr<UinputDevice> device, std::ostream& notices)
    : keymap_(std::move(keymap)),
      device_(std::move(device)),
      layout_(*keymap_, device_->Leds()),
      keyboard_(layout_, *device_, KeycodeKeyboard::Options{.notices = &notices}) {}

UinputKeyboard::~UinputKeyboard() = default;

void UinputKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) {
    keyboard_.keybd_event(vk, scan, flags, extraInfo);
}

SHORT UinputKeyboard::GetKeyState(int vk) {
    return keyboard_.GetKeyState(vk);
}

SHORT UinputKeyboard::VkKeyScanA(char ch) {
    return keyboard_.VkKeyScanA(ch);
}

UINT UinputKeyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    return keyboard_.MapVirtualKeyA(code, mapType);
}

bool UinputKeyboard::TypeCharacter(char32_t character) {
    return keyboard_.TypeCharacter(character);
}

}  // namespace lk
