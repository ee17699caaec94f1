/*
 * Checks the serial reader driver without hardware. FakeSysfs builds a directory tree in which the
 * driver looks for FTDI ports, and PseudoTerminal supplies a real terminal whose far end the test
 * controls. SerialLinkTest joins the two: a link in the fake /dev leads from the listed port to
 * the terminal, so an open by product string ends at the test's own line. From there the tests
 * compare what the driver reports with what the far end sends, receives or reads from the line
 * settings.
 */
#include "platform/serial/serial_reader_driver.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/serial/usb_serial_ports.h"

namespace lk {
namespace {

namespace fs = std::filesystem;

// A sysfs tree laid out as the kernel lays out a USB serial adapter:
//   devices/.../usb1/1-2                     the USB device, with `product`
//   devices/.../usb1/1-2/1-2:1.0             its interface
//   devices/.../1-2:1.0/ttyUSB0              the usb-serial port, `driver` -> .../ftdi_sio
//   devices/.../1-2:1.0/ttyUSB0/tty/ttyUSB0  the tty, `device` -> ../../../ttyUSB0
//   class/tty/ttyUSB0                        -> ../../devices/.../ttyUSB0/tty/ttyUSB0
class FakeSysfs {
public:
    FakeSysfs() {
        char pattern[] = "/tmp/larkspur-serial-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array and not a string literal.
        root_ = mkdtemp(pattern);
        fs::create_directories(sysfs() / "class" / "tty");
        fs::create_directories(dev());
        for (const char* driver : {"ftdi_sio", "cdc_acm"}) {
            fs::create_directories(sysfs() / "bus" / "usb-serial" / "drivers" / driver);
        }
    }
    ~FakeSysfs() { fs::remove_all(root_); }

    fs::path sysfs() const { return root_ / "sys"; }
    fs::path dev() const { return root_ / "dev"; }

    // A port on USB device 1-<bus port>, bound to `driver`, with `product` (none when empty).
    void AddPort(const std::string& name, int busPort, const std::string& driver,
                 const std::string& product) {
        const std::string usbName = "1-" + std::to_string(busPort);
        const fs::path usbDevice = sysfs() / "devices/pci0000:00/0000:00:14.0/usb1" / usbName;
        const fs::path port = usbDevice / (usbName + ":1.0") / name;
        fs::create_directories(port / "tty" / name);
        if (!product.empty()) {
            // The file ends in a newline, which must not show up in the description that
            // ListFtdiPorts returns.
            std::ofstream(usbDevice / "product") << product << '\n';
        }
        fs::create_directory_symlink("../../../../../../bus/usb-serial/drivers/" + driver,
                                     port / "driver");
        // Three levels up from tty/<name> is the interface directory, so the link leads back to
        // the port's own directory.
        fs::create_directory_symlink("../../../" + name, port / "tty" / name / "device");
        fs::create_directory_symlink("../../devices/pci0000:00/0000:00:14.0/usb1/" + usbName + "/" +
                                         usbName + ":1.0/" + name + "/tty/" + name,
                                     sysfs() / "class" / "tty" / name);
    }
    // A tty with no device behind it, like the virtual consoles.
    void AddVirtualTty(const std::string& name) {
        fs::create_directories(sysfs() / "devices/virtual/tty" / name);
        fs::create_directory_symlink("../../devices/virtual/tty/" + name,
                                     sysfs() / "class" / "tty" / name);
    }
    void LinkDevice(const std::string& name, const fs::path& target) {
        // The link stands in for the device node. A port that is listed but has no link here can
        // be found but not opened.
        fs::create_symlink(target, dev() / name);
    }

private:
    fs::path root_;
};

// The far end of a pseudo-terminal: what the module would see of the line.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        // The slave cannot be opened before unlockpt. ptsname may answer in a static buffer, so
        // the path is copied at once.
        slave_ = ptsname(master_);
    }
    ~PseudoTerminal() { HangUp(); }

    // The far end goes away, as when the adapter is pulled out.
    void HangUp() {
        if (master_ >= 0) {
            close(master_);
            // Makes a second call harmless: the destructor hangs up again after a test has done
            // so, and by then the old descriptor number may belong to another file.
            master_ = -1;
        }
    }

    const std::string& slavePath() const { return slave_; }
    int master() const { return master_; }

    void Send(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        tcdrain(master_);
    }
    std::string Receive(std::size_t count) {
        std::string bytes(count, '\0');
        std::size_t done = 0;
        while (done < count) {
            // One read may return fewer bytes than asked for, so the loop goes on until count is
            // reached, the line ends or an error comes.
            const ssize_t n = read(master_, bytes.data() + done, count - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        // Cuts off the unfilled zeros, so that a short answer shows as a short string in the
        // comparison.
        bytes.resize(done);
        return bytes;
    }
    termios Settings() const {
        termios settings{};
        // On Linux the master side answers with the slave's settings, so the test sees what the
        // driver set without opening the slave itself.
        tcgetattr(master_, &settings);
        return settings;
    }

private:
    int master_ = -1;
    std::string slave_;
};

constexpr const char* kModule = "Velmor-TQ9";

TEST(UsbSerialPortsTest, ListsTheFtdiPortsWithTheirProductStrings) {
    // The ports are added out of order to show that the list is sorted by name. ttyACM0 carries
    // the right product but the wrong driver and is left out; ttyUSB2 has no product file and is
    // listed with an empty description.
    FakeSysfs tree;
    tree.AddPort("ttyUSB1", 3, "ftdi_sio", "FT232R USB UART");
    tree.AddPort("ttyUSB0", 2, "ftdi_sio", kModule);
    tree.AddPort("ttyACM0", 4, "cdc_acm", kModule);
    tree.AddPort("ttyUSB2", 5, "ftdi_sio", "");
    tree.AddVirtualTty("tty0");

    const auto ports = ListFtdiPorts(tree.sysfs());
    ASSERT_TRUE(ports.has_value());
    ASSERT_EQ(ports->size(), 3U);
    EXPECT_EQ((*ports)[0].name, "ttyUSB0");
    EXPECT_EQ((*ports)[0].description, kModule);
    EXPECT_EQ((*ports)[1].name, "ttyUSB1");
    EXPECT_EQ((*ports)[1].description, "FT232R USB UART");
    EXPECT_EQ((*ports)[2].name, "ttyUSB2");
    EXPECT_EQ((*ports)[2].description, "");
}

TEST(UsbSerialPortsTest, AnUnreadableTreeIsNoList) {
    // No value at all, which a caller can tell apart from an empty list of ports.
    EXPECT_FALSE(ListFtdiPorts("/nonexistent/sysfs").has_value());
}

TEST(SerialReaderDriverTest, CountsFtdiPortsAndFailsWithoutSysfs) {
    FakeSysfs tree;
    SerialReaderDriver driver({tree.sysfs(), tree.dev()});
    // A value that no count here gives, so the zero below must have been written by the call.
    DWORD count = 99;
    ASSERT_EQ(driver.CountDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_OK);
    EXPECT_EQ(count, 0U);

    // Added after the driver was built: the tree is read anew on each count. The product string
    // plays no part in the number.
    tree.AddPort("ttyUSB0", 2, "ftdi_sio", "something else");
    tree.AddPort("ttyUSB1", 3, "ftdi_sio", kModule);
    ASSERT_EQ(driver.CountDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_OK);
    EXPECT_EQ(count, 2U);

    SerialReaderDriver nowhere({"/nonexistent/sysfs", tree.dev()});
    EXPECT_NE(nowhere.CountDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_OK);
}

TEST(SerialReaderDriverTest, OpenFailsWithoutAMatchingPortOrDeviceNode) {
    FakeSysfs tree;
    // This name begins with the whole product string of the next port, and "Velmor" begins both
    // names. A description must match in full, so "Velmor" finds nothing.
    tree.AddPort("ttyUSB0", 2, "ftdi_sio", "Velmor-TQ9X");
    tree.AddPort("ttyUSB1", 3, "ftdi_sio", kModule);
    SerialReaderDriver driver({tree.sysfs(), tree.dev()});
    FT_HANDLE handle = nullptr;
    EXPECT_EQ(driver.OpenByDescription("Velmor", FT_OPEN_BY_DESCRIPTION, &handle),
              FT_DEVICE_NOT_FOUND);
    // The port is listed, but /dev has no node for it.
    EXPECT_EQ(driver.OpenByDescription(kModule, FT_OPEN_BY_DESCRIPTION, &handle),
              FT_DEVICE_NOT_OPENED);
}

class SerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.AddPort("ttyUSB0", 2, "ftdi_sio", "FT232R USB UART");
        tree_.AddPort("ttyUSB1", 3, "ftdi_sio", kModule);
        // Only the module's port gets a node, so a successful open also shows that the right one
        // of the two was chosen.
        tree_.LinkDevice("ttyUSB1", pty_.slavePath());
        ASSERT_EQ(driver_.OpenByDescription(kModule, FT_OPEN_BY_DESCRIPTION, &handle_), FT_OK);
        // Both timeouts are in milliseconds; a read that asks for more than has arrived takes this
        // long.
        ASSERT_EQ(driver_.SetTimeouts(handle_, 100, 100), FT_OK);
    }

    // The terminal hands bytes from its far end on asynchronously: wait until `count` are queued.
    DWORD WaitForQueued(DWORD count) {
        DWORD waiting = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Ends when enough bytes are queued, on an error or after two seconds. The result may
        // therefore be less than count, and the caller has to check it.
        while (driver_.GetQueueStatus(handle_, &waiting) == FT_OK && waiting < count &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return waiting;
    }

    FakeSysfs tree_;
    PseudoTerminal pty_;
    SerialReaderDriver driver_{{tree_.sysfs(), tree_.dev()}};
    FT_HANDLE handle_ = nullptr;
};

TEST_F(SerialLinkTest, OpensRawEightNOneWithoutFlowControlAndSetsTheSpeed) {
    termios settings = pty_.Settings();
    // ICANON would hold bytes back until a line ends, ECHO would send the module's answers back to
    // it, and ISIG would turn byte 0x03 into a signal.
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0U);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0U);
    // IXON and IXOFF would take bytes 0x11 and 0x13 for flow control, and ICRNL would turn a
    // carriage return into a line feed.
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL), 0U);
    EXPECT_EQ(settings.c_oflag & OPOST, 0U);
    // The speed right after the open, before any SetBaudRate.
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B9600));

    ASSERT_EQ(driver_.SetBaudRate(handle_, 115200), FT_OK);
    settings = pty_.Settings();
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B115200));
    // There is no termios constant for this speed, so it must be refused.
    EXPECT_NE(driver_.SetBaudRate(handle_, 12345), FT_OK);
}

TEST_F(SerialLinkTest, WritesReadsAndReportsTheQueue) {
    const std::string frame = "0108000304FF0000";
    DWORD written = 0;
    ASSERT_EQ(driver_.Write(handle_, frame.data(), static_cast<DWORD>(frame.size()), &written),
              FT_OK);
    EXPECT_EQ(written, frame.size());
    EXPECT_EQ(pty_.Receive(frame.size()), frame);

    // Bytes the terminal would turn (CR to LF, ^C to a signal) arrive untouched.
    pty_.Send("[E0\r\n\x03>");
    EXPECT_EQ(WaitForQueued(7), 7U);
    DWORD waiting = 0;
    char buffer[16] = {};
    DWORD read = 0;
    // Takes five of the seven bytes, up to the line feed, and leaves 0x03 and '>' queued for the
    // count and the purge below.
    ASSERT_EQ(driver_.Read(handle_, buffer, 5, &read), FT_OK);
    EXPECT_EQ(std::string(buffer, read), "[E0\r\n");
    ASSERT_EQ(driver_.GetQueueStatus(handle_, &waiting), FT_OK);
    EXPECT_EQ(waiting, 2U);

    ASSERT_EQ(driver_.Purge(handle_, FT_PURGE_RX), FT_OK);
    ASSERT_EQ(driver_.GetQueueStatus(handle_, &waiting), FT_OK);
    EXPECT_EQ(waiting, 0U);
}

TEST_F(SerialLinkTest, AReadWaitsNoLongerThanItsTimeout) {
    pty_.Send("ab");
    ASSERT_EQ(WaitForQueued(2), 2U);
    char buffer[8] = {};
    DWORD read = 0;
    const auto start = std::chrono::steady_clock::now();
    // Eight bytes are asked for and two are there: the read waits out its 100 ms and still answers
    // FT_OK, so a caller has to look at the count to notice a short read.
    ASSERT_EQ(driver_.Read(handle_, buffer, 8, &read), FT_OK);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(std::string(buffer, read), "ab");
    // Ten milliseconds of slack below the timeout; the upper limit is wide so that a busy machine
    // does not fail the test.
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::seconds(2));
}

TEST_F(SerialLinkTest, DtrOnALineWithoutModemLinesIsNoError) {
    // A pseudo-terminal has no DTR line to switch, and the driver must not report that as a
    // failure.
    EXPECT_EQ(driver_.SetDtr(handle_), FT_OK);
    EXPECT_EQ(driver_.ClearDtr(handle_), FT_OK);
}

TEST_F(SerialLinkTest, HoldsThePortExclusivelyUntilClosed) {
    // A second descriptor on the same terminal, used to read its exclusive flag. It stays open
    // across the driver's Close, so the terminal lives on and the zero afterwards shows that the
    // driver gave the flag up.
    const int other = open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0) << "the test runs as root, which the exclusive flag lets through";
    int exclusive = 0;
    ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    ASSERT_EQ(driver_.Close(handle_), FT_OK);
    ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    close(other);
}

TEST_F(SerialLinkTest, EveryCallOnAClosedOrUnknownHandleIsAnError) {
    ASSERT_EQ(driver_.Close(handle_), FT_OK);
    // Opening the port again leaves a live connection in the driver while the old handle is tried.
    // A stale handle must not reach it.
    FT_HANDLE reopened = nullptr;
    ASSERT_EQ(driver_.OpenByDescription(kModule, FT_OPEN_BY_DESCRIPTION, &reopened), FT_OK);
    EXPECT_NE(reopened, handle_) << "a handle is never handed out twice";

    char buffer[4] = {};
    // Not zero, so the check after Write shows that a refused call clears the count.
    DWORD count = 7;
    // A closed handle, a null one and one that was never given out.
    for (FT_HANDLE stale : {handle_, static_cast<FT_HANDLE>(nullptr),
                            reinterpret_cast<FT_HANDLE>(std::uintptr_t{0xDEAD})}) {
        EXPECT_EQ(driver_.Purge(stale, FT_PURGE_RX), FT_INVALID_HANDLE);
        EXPECT_EQ(driver_.SetTimeouts(stale, 100, 100), FT_INVALID_HANDLE);
        EXPECT_EQ(driver_.SetBaudRate(stale, 115200), FT_INVALID_HANDLE);
        EXPECT_EQ(driver_.SetDtr(stale), FT_INVALID_HANDLE);
        EXPECT_EQ(driver_.ClearDtr(stale), FT_INVALID_HANDLE);
        EXPECT_EQ(driver_.Write(stale, "x", 1, &count), FT_INVALID_HANDLE);
        EXPECT_EQ(count, 0U);
        EXPECT_EQ(driver_.GetQueueStatus(stale, &count), FT_INVALID_HANDLE);
        EXPECT_EQ(driver_.Read(stale, buffer, 4, &count), FT_INVALID_HANDLE);
        EXPECT_EQ(count, 0U);
        EXPECT_EQ(driver_.Close(stale), FT_INVALID_HANDLE);
    }
    // The refused calls above have left the open connection usable.
    EXPECT_EQ(driver_.Close(reopened), FT_OK);
}

TEST_F(SerialLinkTest, AVanishedPortReadsAsAnError) {
    pty_.HangUp();
    char buffer[4] = {};
    DWORD read = 0;
    // A read that merely times out is FT_OK, so a port that has gone needs an error of its own;
    // otherwise it would look like a silent module.
    EXPECT_EQ(driver_.Read(handle_, buffer, 4, &read), FT_IO_ERROR);
    EXPECT_EQ(read, 0U);
}

}  // namespace
}  // namespace lk
