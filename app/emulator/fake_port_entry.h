#pragma once
// The sysfs and /dev entries by which the kernel shows a USB serial adapter of the FTDI driver,
// laid out under roots of our own, so that the real program's discovery finds an emulated
// module.

#include <filesystem>
#include <string>

namespace lk {

struct FakePortEntry {
    std::filesystem::path sysfs;
    std::filesystem::path dev;
    // The port's name under both, "ttyUSB0".
    std::string name;
};

// Lays out <sysfs>/class/tty/<name> -> the port of a USB device whose product string is
// `product`, bound to ftdi_sio, and <dev>/<name> -> `terminal`. Throws std::filesystem_error
// when the entries cannot be made.
void CreateFakePortEntry(const FakePortEntry& entry, const std::string& product,
                         const std::filesystem::path& terminal);
// Takes the port away again, as pulling the adapter out does.
void RemoveFakePortEntry(const FakePortEntry& entry);

}  // namespace lk
