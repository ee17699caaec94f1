#pragma once
// The Windows platform: user32's keyboard and windows, the millisecond clock, the D2XX library and
// winscard.dll.
// The status display and the dialog toolkit belong to the program, which passes them in.

#include <memory>

#include "platform/platform.h"
#include "platform/win32/ftd2xx_driver.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_window_services.h"
#include "platform/win32/winscard_smart_card.h"

namespace lk {

class Win32Platform {
public:
    // Throws PlatformError, with words for the user, when the D2XX library is missing or lacks
    // one of the entry points, unless `moduleWanted` is false: a program that reads PC/SC
    // readers only then finds no module, and needs no D2XX.
    Win32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit,
                  bool moduleWanted = true);
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    Platform Parts();

    Win32Clock clock;
    Win32Keyboard keyboard;
    Win32WindowServices windowServices;
    WinscardSmartCard smartCard;

private:
    std::unique_ptr<IReaderDriver> readerDriver_;
    IStatusDisplay& statusDisplay_;
    IDialogToolkit& dialogToolkit_;
};

// The factory of the Windows platform: one call gives every part.
Win32Platform MakeWin32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit,
                                bool moduleWanted = true);

}  // namespace lk
