#pragma once
// The keyboard of the uinput route: keys from a uinput device of our own, typed on the user's
// layout as the desktop tells it (on Wayland, the compositor to our own wl_keyboard), with the
// lock state from the lights the desktop sets on the device, and the group in force from KWin's
// keyboard layouts on KDE, from GNOME's input sources where they are kept.

#include <functional>
#include <memory>
#include <string>

#include "platform/keycode/gnome_input_sources.h"
#include "platform/keycode/keycode_keyboard.h"
#include "platform/keycode/layout_source.h"
#include "platform/notices.h"
#include "platform/uinput/led_layout_source.h"
#include "platform/uinput/uinput_device.h"

namespace lk {

// The parts the keyboard types through, made before it and gone after it, so that it lets go of
// its keys through the device before that goes.
struct UinputKeyboardParts {
    UinputKeyboardParts(std::unique_ptr<ILayoutSource> desktopKeymap,
                        std::unique_ptr<UinputDevice> newDevice, bool onKWin);
    // The active group's source where a desktop service tells it, else the lights' source.
    ILayoutSource& Layout();

    std::unique_ptr<ILayoutSource> keymap;
    std::unique_ptr<UinputDevice> device;
    LedLayoutSource lights;
    // Around `lights`, where a desktop service tells the group in force.
    std::unique_ptr<ILayoutSource> activeGroup;
};

class UinputKeyboard final : private UinputKeyboardParts, public KeycodeKeyboard {
public:
    // The user's layout as the desktop tells it; null while it tells none.
    using LayoutOfDesktop = std::function<std::unique_ptr<ILayoutSource>()>;

    // Null when the desktop tells no layout, even after taking the new keyboard: `layout` is
    // asked again for a moment once the device is there. Throws UinputError when the device
    // cannot be made. What `layout` returns must not outlive what it reads from; `onKWin` says
    // whose desktop service tells the active layout; `notices` hears of characters and texts
    // that cannot be typed and of the loss of the device.
    static std::unique_ptr<UinputKeyboard> Open(const LayoutOfDesktop& layout,
                                                const std::string& path, bool onKWin,
                                                INotices& notices);

private:
    UinputKeyboard(std::unique_ptr<ILayoutSource> desktopKeymap,
                   std::unique_ptr<UinputDevice> newDevice, bool onKWin, INotices& notices);
};

}  // namespace lk
