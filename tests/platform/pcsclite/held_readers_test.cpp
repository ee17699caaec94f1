#include "platform/pcsclite/held_readers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_folder.h"

namespace lk {
namespace {

TEST(HeldReaders, OnlyAnInterfaceBoundToPn533UsbIsTold) {
    const ScratchFolder folder;
    const std::filesystem::path sysfs = folder.File("sys");
    EXPECT_EQ(Pn533HeldReaderNote(sysfs), "");

    // The driver loaded, holding nothing: its folder has only its own files.
    const std::filesystem::path driver = sysfs / "bus/usb/drivers/pn533_usb";
    std::filesystem::create_directories(driver);
    std::ofstream(driver / "bind") << "";
    std::ofstream(driver / "uevent") << "";
    EXPECT_EQ(Pn533HeldReaderNote(sysfs), "");

    std::filesystem::create_directory(driver / "1-2:1.0");
    const std::string note = Pn533HeldReaderNote(sysfs);
    EXPECT_NE(note.find("\"blacklist pn533_usb\""), std::string::npos) << note;
    EXPECT_NE(note.find("ACR122U"), std::string::npos) << note;
}

}  // namespace
}  // namespace lk
