/*
 * Walks sysfs's tty class directory, follows each entry's device link to the real port directory,
 * keeps the ports whose driver link names the FTDI driver, and reads the product string two levels
 * above. A broken link costs only its own entry, while a failure of the walk itself discards the
 * whole list.
 */
#include "platform/serial/usb_serial_ports.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace lk {
namespace {

constexpr const char* kFtdiDriver = "ftdi_sio";

bool IsBoundToFtdi(const std::filesystem::path& portDevice) {
    std::error_code error;
    const auto driver = std::filesystem::read_symlink(portDevice / "driver", error);
    return !error && driver.filename() == kFtdiDriver;
}

// The first line of a sysfs attribute, without its line end.
std::string ReadAttribute(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::optional<std::vector<UsbSerialPort>> ListFtdiPorts(const std::filesystem::path& sysfsRoot) {
    std::error_code error;
    std::filesystem::directory_iterator entries(sysfsRoot / "class" / "tty", error);
    if (error) {
        return std::nullopt;
    }
    std::vector<UsbSerialPort> ports;
    // Ports come and go while we look: an entry that vanishes is skipped, never thrown over.
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const auto& tty = entries->path();
        std::error_code linkError;
        // The link must be resolved first, because parent_path only cuts text: unresolved, two
        // steps up would end in the class tree instead of at the USB device.
        const auto portDevice = std::filesystem::canonical(tty / "device", linkError);
        if (linkError || !IsBoundToFtdi(portDevice)) {
            continue;
        }
        const auto usbDevice = portDevice.parent_path().parent_path();
        ports.push_back({tty.filename().string(), ReadAttribute(usbDevice / "product")});
    }
    // A failed increment also ends the loop, so this check keeps a partial list from passing as
    // complete.
    if (error) {
        return std::nullopt;
    }
    // Directory order is unspecified. Names compare as text, so ttyUSB10 comes before ttyUSB2.
    std::sort(ports.begin(), ports.end(),
              [](const UsbSerialPort& a, const UsbSerialPort& b) { return a.name < b.name; });
    return ports;
}

}  // namespace lk
