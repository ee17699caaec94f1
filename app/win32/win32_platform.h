#pragma once
// The Windows program's backends: user32's keyboard and windows, the millisecond clock, the D2XX
// library, the bar window as status display and the Windows dialog manager.

#include <memory>
#include <string>

#include "app/bar_window_display.h"
#include "app/win32/win32_dialog_toolkit.h"
#include "platform/win32/ftd2xx_driver.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_window_services.h"

namespace lk {

struct Win32Platform {
    Win32Clock clock;
    Win32Keyboard keyboard;
    Win32WindowServices windowServices;
    std::unique_ptr<Ftd2xxDriver> readerDriver;
    BarWindowDisplay statusDisplay;
    Win32DialogToolkit dialogToolkit;
};

// Null when a part cannot be made (the D2XX library is missing or incomplete); `error` then says
// what to do, in words for the user.
std::unique_ptr<Win32Platform> MakeWin32Platform(std::string& error);

}  // namespace lk
