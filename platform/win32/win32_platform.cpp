#include "platform/win32/win32_platform.h"

#include <string>

#include "platform/win32/absent_module_driver.h"

namespace lk {

namespace {

std::unique_ptr<IReaderDriver> LoadReaderDriver(bool moduleWanted) {
    std::string error;
    std::unique_ptr<IReaderDriver> driver = Ftd2xxDriver::Load(error);
    if (driver != nullptr) {
        return driver;
    }
    if (!moduleWanted) {
        return std::make_unique<AbsentModuleDriver>();
    }
    throw PlatformError(error +
                        "\n\nA PC/SC reader alone needs no D2XX driver: start Larkspur with "
                        "--reader pcsc, or put kind = \"pcsc\" under [reader] in larkspur.toml.");
}

}  // namespace

Win32Platform::Win32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit,
                             bool moduleWanted)
    : readerDriver_(LoadReaderDriver(moduleWanted)),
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

Win32Platform MakeWin32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit,
                                bool moduleWanted) {
    return Win32Platform(statusDisplay, dialogToolkit, moduleWanted);
}

}  // namespace lk
