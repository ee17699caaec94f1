/*
 * Imitates with plain directories, files and symbolic links how sysfs shows a USB serial port. The
 * port's directory lies inside its USB device; the class entry leads to it, its driver link names
 * the driver, and the entry under dev leads to the terminal.
 */
#include "app/emulator/fake_port_entry.h"

#include <fstream>

namespace lk {
namespace {

namespace fs = std::filesystem;

// The USB device 1-1 on the first bus of a PCI host controller, as on a typical laptop.
constexpr const char* kUsbDevice = "devices/pci0000:00/0000:00:14.0/usb1/1-1";
constexpr const char* kInterface = "1-1:1.0";

}  // namespace

// A link that already exists makes this throw, so a leftover entry must be removed before the same
// one is laid out again.
void CreateFakePortEntry(const FakePortEntry& entry, const std::string& product,
                         const fs::path& terminal) {
    const fs::path usbDevice = entry.sysfs / kUsbDevice;
    const fs::path port = usbDevice / kInterface / entry.name;
    const fs::path driver = entry.sysfs / "bus/usb-serial/drivers/ftdi_sio";
    fs::create_directories(port / "tty" / entry.name);
    fs::create_directories(driver);
    fs::create_directories(entry.sysfs / "class/tty");
    fs::create_directories(entry.dev);
    // These files belong to the USB device, two levels above the port's directory.
    std::ofstream(usbDevice / "product") << product << '\n';
    std::ofstream(usbDevice / "idVendor") << "0403\n";
    std::ofstream(usbDevice / "idProduct") << "6001\n";
    fs::create_directory_symlink(fs::relative(driver, port), port / "driver");
    // Resolved from <port>/tty/<name>: three levels up is the interface's directory, whose child
    // <name> is the port.
    fs::create_directory_symlink("../../../" + entry.name, port / "tty" / entry.name / "device");
    fs::create_directory_symlink(fs::relative(port / "tty" / entry.name, entry.sysfs / "class/tty"),
                                 entry.sysfs / "class/tty" / entry.name);
    fs::create_symlink(terminal, entry.dev / entry.name);
}

void RemoveFakePortEntry(const FakePortEntry& entry) {
    std::error_code ignored;
    // The class link goes first, so that a program listing ports meanwhile does not find one whose
    // device is gone.
    fs::remove(entry.sysfs / "class/tty" / entry.name, ignored);
    fs::remove(entry.dev / entry.name, ignored);
    fs::remove_all(entry.sysfs / kUsbDevice, ignored);
}

}  // namespace lk
