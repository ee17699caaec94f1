#include "platform/win32/win32_platform.h"

#include <string>

namespace lk {

namespace {

std::unique_ptr<Ftd2xxDriver> LoadReaderDriver() {
    std::string error;
    std::unique_ptr<Ftd2xxDriver> driver = Ftd2xxDriver::Load(error);
    if (driver == nullptr) {
        throw PlatformError(error);
    }
    return driver;
}

}  // namespace

Win32Platform::Win32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit)
    : readerDriver_(LoadReaderDriver()),
      statusDisplay_(statusDisplay),
      dialogToolkit_(dialogToolkit) {}

Platform Win32Platform::Parts() {
    return {
        .keyboard = &keyboard,
        .windowServices = &windowServices,
        .clock = &clock,
        .readerDriver = readerDriver_.get(),
        .statusDisplay = &statusDisplay_,
        .dialogToolkit = &dialogToolkit_,
        .smartCard = &smartCard,
    };
}

Win32Platform MakeWin32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit) {
    return Win32Platform(statusDisplay, dialogToolkit);
}

}  // namespace lk
