/*
 * Loads the D2XX driver first and builds the platform around it, so a failed load returns null
 * without constructing the rest.
 */
#include "app/win32/win32_platform.h"

namespace lk {

std::unique_ptr<Win32Platform> MakeWin32Platform(std::string& error) {
    std::unique_ptr<Ftd2xxDriver> readerDriver = Ftd2xxDriver::Load(error);
    if (readerDriver == nullptr) {
        return nullptr;
    }
    auto platform = std::make_unique<Win32Platform>();
    platform->readerDriver = std::move(readerDriver);
    return platform;
}

}  // namespace lk
