#include "platform/uinput/uinput_keyboard.h"

#include <chrono>
#include <thread>

#include "platform/keycode/kde_keyboard_layouts.h"

namespace lk {
namespace {

// How long the desktop may take to open a new keyboard and tell its keymap.
constexpr std::chrono::milliseconds kKeymapWait{1500};

}  // namespace

std::unique_ptr<UinputKeyboard> UinputKeyboard::Open(const LayoutOfDesktop& layout,
                                                     const std::string& path, bool onKWin,
                                                     INotices& notices) {
    // The device first: on a seat without a keyboard of its own (a kiosk with the reader alone)
    // the desktop has a keymap to tell only once it has taken ours.
    auto device = UinputDevice::Open(path, UinputDevice::Options{.notices = &notices});
    auto keymap = layout();
    const auto deadline = std::chrono::steady_clock::now() + kKeymapWait;
    while (keymap == nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        keymap = layout();
    }
    if (keymap == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<UinputKeyboard>(
        new UinputKeyboard(std::move(keymap), std::move(device), onKWin, notices));
}

UinputKeyboard::UinputKeyboard(std::unique_ptr<ILayoutSource> keymap,
                               std::unique_ptr<UinputDevice> device, bool onKWin, INotices& notices)
    : keymap_(std::move(keymap)),
      device_(std::move(device)),
      layout_(*keymap_, device_->Leds()),
      activeGroup_(onKWin ? std::unique_ptr<ILayoutSource>(new KdeKeyboardLayouts(layout_))
                          : GnomeInputSources::Create(layout_)),
      keyboard_(activeGroup_ ? *activeGroup_ : static_cast<ILayoutSource&>(layout_), *device_,
                KeycodeKeyboard::Options{.notices = &notices}) {}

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

std::string UinputKeyboard::Untypable(std::u32string_view characters) {
    return keyboard_.Untypable(characters);
}

}  // namespace lk
