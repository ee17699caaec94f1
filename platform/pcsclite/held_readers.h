#pragma once
// NFC readers that a kernel driver holds. The ACR122U and its kin speak PN533 and are bound by the
// kernel's pn533_usb NFC driver when it is loaded; pcscd's CCID driver then cannot claim the USB
// interface, and the reader never appears in PC/SC. The root is a parameter so that tests can lay
// out a tree of their own.

#include <filesystem>
#include <string>

namespace lk {

// What frees a reader that <root>/bus/usb/drivers/pn533_usb holds, with the blacklist line;
// empty when that driver holds none.
std::string Pn533HeldReaderNote(const std::filesystem::path& sysfsRoot);

}  // namespace lk
