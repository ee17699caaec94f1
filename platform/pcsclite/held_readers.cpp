#include "platform/pcsclite/held_readers.h"

#include <system_error>

namespace lk {

std::string Pn533HeldReaderNote(const std::filesystem::path& sysfsRoot) {
    std::error_code error;
    // A bound interface appears as a link named bus-port:configuration.interface ("1-2:1.0").
    bool holds = false;
    for (std::filesystem::directory_iterator entry(sysfsRoot / "bus/usb/drivers/pn533_usb", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        holds = holds || entry->path().filename().string().find(':') != std::string::npos;
    }
    if (!holds) {
        return "";
    }
    return "the kernel's pn533_usb driver holds an NFC reader (an ACR122U or a reader like it), "
           "so pcscd cannot use it: put the line \"blacklist pn533_usb\" in "
           "/etc/modprobe.d/blacklist-pn533.conf, run \"sudo modprobe -r pn533_usb\" and plug "
           "the reader in again";
}

}  // namespace lk
