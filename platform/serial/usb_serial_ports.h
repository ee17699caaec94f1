#pragma once
// The USB serial ports of the kernel's FTDI driver, as sysfs lists them. The root is a parameter
// so that tests (and the emulator's private mount namespace) can lay out a tree of their own.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lk {

struct UsbSerialPort {
    // The name under /dev, for example "ttyUSB0".
    std::string name;
    // The USB device's product string, which is what the vendor's driver calls the description.
    std::string description;
};

// Every tty whose port device is bound to the ftdi_sio driver, in name order: for a port
// <root>/class/tty/<name>, <name>/device is the usb-serial port, its parent the USB interface and
// the interface's parent the USB device that holds `product`. A port without a readable product
// string has an empty description. Nothing when <root>/class/tty cannot be read.
std::optional<std::vector<UsbSerialPort>> ListFtdiPorts(const std::filesystem::path& sysfsRoot);

}  // namespace lk
