#pragma once
// What the kernel is told our keyboard is: a virtual keyboard with every key of the evdev
// numbering that an XKB keymap can name, and the three lock LEDs, which makes the compositor
// (or the console) light them on it as on every other keyboard of the seat.

#include <string>

#include "platform/uinput/uinput_control.h"

namespace lk {

inline constexpr const char* kUinputKeyboardName = "Larkspur keyboard";

// The keys the keyboard has: the keyboard keys of the evdev numbering, without the mouse,
// joystick and gamepad buttons between and after them.
bool KeyboardHasKey(unsigned code);

// Declares the keyboard on `fd`, a freshly opened uinput file, and creates its input device.
// Throws UinputError naming `path` and the step that failed.
void SetUpKeyboard(int fd, IUinputControl& control, const std::string& path);
// Removes the device again; the kernel releases the keys it still holds.
void TearDownKeyboard(int fd, IUinputControl& control);

}  // namespace lk
