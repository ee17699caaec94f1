#pragma once
// The Windows platform: user32's keyboard and windows, the millisecond clock, the D2XX library and
// winscard.dll.
// The status display, the dialog toolkit and the notices belong to the program, which passes them
// in.

#include <memory>

#include "platform/platform.h"
#include "platform/win32/ftd2xx_driver.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_window_services.h"
#include "platform/win32/winscard_smart_card.h"

namespace lk {

// How much the program needs the module's D2XX library.
enum class ModuleDriverNeed {
    kRequired,               // the module is the reader asked for
    kUnlessPcscReaderFound,  // either reader will do: a PC/SC reader attached at start suffices
    kNone,                   // PC/SC readers only: the module is never looked for
};

class Win32Platform {
public:
    // Throws PlatformError, with words for the user, when the D2XX library is missing or lacks
    // one of the entry points and `need` says the program cannot do without it.
    Win32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit, INotices& notices,
                  ModuleDriverNeed need = ModuleDriverNeed::kRequired);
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
    INotices& notices_;
};

// The factory of the Windows platform: one call gives every part.
Win32Platform MakeWin32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit,
                                INotices& notices,
                                ModuleDriverNeed need = ModuleDriverNeed::kRequired);

}  // namespace lk
