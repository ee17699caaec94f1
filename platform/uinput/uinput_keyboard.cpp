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

UinputKeyboardParts::UinputKeyboardParts(std::unique_ptr<ILayoutSource> desktopKeymap,
                                         std::unique_ptr<UinputDevice> newDevice, bool onKWin)
    : keymap(std::move(desktopKeymap)),
      device(std::move(newDevice)),
      lights(*keymap, device->Leds()),
      activeGroup(onKWin ? std::unique_ptr<ILayoutSource>(new KdeKeyboardLayouts(lights))
                         : GnomeInputSources::Create(lights)) {}

ILayoutSource& UinputKeyboardParts::Layout() {
    return activeGroup ? *activeGroup : static_cast<ILayoutSource&>(lights);
}

UinputKeyboard::UinputKeyboard(std::unique_ptr<ILayoutSource> desktopKeymap,
                               std::unique_ptr<UinputDevice> newDevice, bool onKWin,
                               INotices& notices)
    : UinputKeyboardParts(std::move(desktopKeymap), std::move(newDevice), onKWin),
      KeycodeKeyboard(Layout(), *device, KeycodeKeyboard::Options{.notices = &notices}) {}

}  // namespace lk
