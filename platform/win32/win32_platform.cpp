#include "platform/win32/win32_platform.h"

#include <string>
#include <vector>

#include "platform/win32/absent_module_driver.h"

namespace lk {

namespace {

// Whether the smart-card service runs and lists a reader now.
bool PcscReaderAttached(ISmartCard& cards) {
    ScardContext context = 0;
    if (cards.EstablishContext(&context) != scard::kSuccess) {
        return false;
    }
    std::vector<std::string> readers;
    const bool listed = cards.ListReaders(context, readers) == scard::kSuccess && !readers.empty();
    cards.ReleaseContext(context);
    return listed;
}

std::unique_ptr<IReaderDriver> LoadReaderDriver(ModuleDriverNeed need, ISmartCard& cards,
                                                INotices& notices) {
    std::string error;
    std::unique_ptr<IReaderDriver> driver = Ftd2xxDriver::Load(notices, error);
    if (driver != nullptr) {
        return driver;
    }
    // A user with a PC/SC reader and no module never installed FTDI's driver, and should not
    // have to say so before the program runs.
    if (need == ModuleDriverNeed::kNone ||
        (need == ModuleDriverNeed::kUnlessPcscReaderFound && PcscReaderAttached(cards))) {
        return std::make_unique<AbsentModuleDriver>();
    }
    throw PlatformError(error +
                        "\n\nA PC/SC reader alone needs no D2XX driver: plug it in before Larkspur "
                        "starts, or start Larkspur with --reader pcsc, or put kind = \"pcsc\" "
                        "under [reader] in larkspur.toml.");
}

}  // namespace

Win32Platform::Win32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit,
                             INotices& notices, ModuleDriverNeed need)
    // smartCard is made before readerDriver_: public members come first.
    : readerDriver_(LoadReaderDriver(need, smartCard, notices)),
      statusDisplay_(statusDisplay),
      dialogToolkit_(dialogToolkit),
      notices_(notices) {}

Platform Win32Platform::Parts() {
    return {
        .keyboard = &keyboard,
        .windowServices = &windowServices,
        .clock = &clock,
        .readerDriver = readerDriver_.get(),
        .statusDisplay = &statusDisplay_,
        .dialogToolkit = &dialogToolkit_,
        .smartCard = &smartCard,
        .notices = &notices_,
    };
}

Win32Platform MakeWin32Platform(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit,
                                INotices& notices, ModuleDriverNeed need) {
    return Win32Platform(statusDisplay, dialogToolkit, notices, need);
}

}  // namespace lk
