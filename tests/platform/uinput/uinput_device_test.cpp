#include "platform/uinput/uinput_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sim/recording_notices.h"
#include "platform/uinput/keyboard_setup.h"
#include "platform/uinput/uinput_access.h"

namespace lk {
namespace {

// The uinput module's side of the setup: every request as it came, with the device's name and
// ids from UI_DEV_SETUP.
class RecordingControl final : public IUinputControl {
public:
    // The argument is kept as a bare number. For UI_DEV_SETUP it is an address that need not
    // outlive the call, which is why Control copies the structure at once.
    struct Call {
        unsigned long request;
        std::uintptr_t argument;
    };

    // The result is 0 or an error number, not -1 with errno set. The call is recorded before the
    // answer is chosen, so refused requests are in the list too.
    int Control(int /*fd*/, unsigned long request, std::uintptr_t argument) override {
        calls.push_back({request, argument});
        if (request == UI_DEV_SETUP) {
            // EINVAL stands for a kernel that does not know UI_DEV_SETUP. It sends the device to
            // the older way, a uinput_user_dev written to the file.
            if (oldKernel) {
                return EINVAL;
            }
            std::memcpy(&setup, reinterpret_cast<const void*>(argument), sizeof setup);
        }
        return request == failing ? EBUSY : 0;
    }

    // Keeps the order in which the requests came.
    std::vector<std::uintptr_t> Arguments(unsigned long request) const {
        std::vector<std::uintptr_t> arguments;
        for (const Call& call : calls) {
            if (call.request == request) {
                arguments.push_back(call.argument);
            }
        }
        return arguments;
    }

    std::vector<Call> calls;
    uinput_setup setup{};
    bool oldKernel = false;
    // Zero is none of the requests made here, so nothing fails until a test names one.
    unsigned long failing = 0;
};

bool Has(const std::vector<std::uintptr_t>& arguments, unsigned value) {
    return std::find(arguments.begin(), arguments.end(), value) != arguments.end();
}

class UinputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }
    void TearDown() override {
        // An end handed to a device is -1 by now and is skipped.
        for (const int fd : ends_) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    // The device on one end of a socket pair; the test reads and writes the other, as the
    // kernel would.
    std::unique_ptr<UinputDevice> Device(UinputDevice::Options options = Quiet()) {
        const int fd = ends_[0];
        // The device owns the file from here and closes it. Without this, TearDown would close the
        // number a second time, perhaps after it had been given to another file.
        ends_[0] = -1;
        // The device calls control_ once more when it is destroyed, so it has to go before the
        // fixture does, as a local of the test will.
        return UinputDevice::Create(fd, control_, "/dev/uinput", options);
    }

    // No settling time, so tests do not wait before the first key, and a short write timeout.
    // Tests that look at either, or at the notices, change their own copy.
    static UinputDevice::Options Quiet() {
        return {.writeTimeout = std::chrono::milliseconds{100},
                .settle = std::chrono::milliseconds{0},
                .notices = nullptr};
    }

    // A stream may hand over less than was asked for, so this reads on until all records are
    // complete. The socket blocks: ask for no more events than the device has written, or the read
    // waits for as long as the device is open.
    std::vector<input_event> ReadEvents(std::size_t count) {
        std::vector<input_event> events(count);
        std::size_t got = 0;
        const std::size_t size = count * sizeof(input_event);
        while (got < size) {
            const ssize_t n =
                read(ends_[1], reinterpret_cast<char*>(events.data()) + got, size - got);
            if (n <= 0) {
                ADD_FAILURE() << "the device wrote " << got << " of " << size << " bytes";
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        return events;
    }

    int ends_[2] = {-1, -1};
    RecordingControl control_;
};

TEST_F(UinputDeviceTest, SetupDeclaresAKeyboardWithLockLightsAndCreatesItLast) {
    auto device = Device();
    ASSERT_FALSE(control_.calls.empty());
    // The event types come before the bits of each, as the kernel wants them.
    EXPECT_EQ(control_.calls.front().request, static_cast<unsigned long>(UI_SET_EVBIT));
    const auto types = control_.Arguments(UI_SET_EVBIT);
    EXPECT_TRUE(Has(types, EV_KEY) && Has(types, EV_SYN) && Has(types, EV_LED));
    EXPECT_FALSE(Has(types, EV_REP)) << "the kernel would repeat a held key by itself";
    const auto leds = control_.Arguments(UI_SET_LEDBIT);
    EXPECT_TRUE(Has(leds, LED_CAPSL) && Has(leds, LED_NUML) && Has(leds, LED_SCROLLL));
    const auto keys = control_.Arguments(UI_SET_KEYBIT);
    // A sample from across the key range: ordinary keys, locks, the keypad, the extra key of
    // 102-key boards and codes far above them, up to KEY_OK.
    for (const unsigned key : {KEY_ESC, KEY_A, KEY_CAPSLOCK, KEY_NUMLOCK, KEY_RIGHTALT, KEY_102ND,
                               KEY_KPENTER, KEY_F24, KEY_OK}) {
        EXPECT_TRUE(Has(keys, key)) << key;
    }
    for (const unsigned button : {BTN_LEFT, BTN_JOYSTICK, BTN_TOUCH, BTN_TRIGGER_HAPPY1}) {
        EXPECT_FALSE(Has(keys, button))
            << "a keyboard with button " << button << " passes for a mouse or a joystick";
    }
    EXPECT_STREQ(control_.setup.name, kUinputKeyboardName);
    EXPECT_EQ(control_.setup.id.bustype, BUS_VIRTUAL);
    // The kernel takes no more bits or ids once the device is created.
    EXPECT_EQ(control_.calls.back().request, static_cast<unsigned long>(UI_DEV_CREATE));

    device.reset();
    EXPECT_EQ(control_.calls.back().request, static_cast<unsigned long>(UI_DEV_DESTROY));
}

TEST_F(UinputDeviceTest, AnOldKernelGetsTheNameAndIdsAsOneWriteBeforeCreation) {
    control_.oldKernel = true;
    auto device = Device();
    uinput_user_dev legacy{};
    // No key has been sent, so the structure is all that waits in the socket.
    ASSERT_EQ(read(ends_[1], &legacy, sizeof legacy), static_cast<ssize_t>(sizeof legacy));
    EXPECT_STREQ(legacy.name, kUinputKeyboardName);
    EXPECT_EQ(legacy.id.bustype, BUS_VIRTUAL);
    EXPECT_EQ(control_.calls.back().request, static_cast<unsigned long>(UI_DEV_CREATE));
}

TEST_F(UinputDeviceTest, AFileThatIsNoUinputDeviceIsRefusedWithTheReason) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    try {
        // This one uses the real control, so the ioctl reaches the pipe, which answers ENOTTY; the
        // message carries the system's text for it.
        UinputDevice::Create(pipeEnds[1], KernelUinputControl(), "/tmp/not-uinput", Quiet());
        FAIL() << "a pipe was taken for a uinput device";
    } catch (const UinputError& error) {
        EXPECT_STREQ(error.what(),
                     "/tmp/not-uinput is not a uinput device (Inappropriate ioctl for device)");
    }
    // The file was closed with the failure.
    EXPECT_EQ(fcntl(pipeEnds[1], F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);

    try {
        UinputDevice::Open("/nonexistent/uinput", Quiet());
        FAIL() << "a missing file was opened";
    } catch (const UinputError& error) {
        EXPECT_STREQ(error.what(), "/nonexistent/uinput: No such file or directory");
    }
}

TEST_F(UinputDeviceTest, AFailingStepOfTheSetupIsNamed) {
    // Every step before this one succeeds. The EBUSY of the control appears in the message as the
    // system's text.
    control_.failing = UI_DEV_CREATE;
    try {
        Device();
        FAIL() << "the device was made although the kernel refused it";
    } catch (const UinputError& error) {
        EXPECT_STREQ(error.what(),
                     "/dev/uinput: cannot create the keyboard (Device or resource busy)");
    }
}

TEST_F(UinputDeviceTest, AKeyIsItsEventAndAReportEachWay) {
    auto device = Device();
    EXPECT_TRUE(device->SendKey(KEY_A, true));
    EXPECT_TRUE(device->SendKey(KEY_A, false));
    EXPECT_TRUE(device->SendKey(KEY_CAPSLOCK, true));
    // Three calls make six records, as each key event is followed by its own SYN_REPORT.
    const auto events = ReadEvents(6);
    const struct {
        unsigned type, code;
        int value;
    } expected[] = {
        {EV_KEY, KEY_A, 1},      {EV_SYN, SYN_REPORT, 0},   {EV_KEY, KEY_A, 0},
        {EV_SYN, SYN_REPORT, 0}, {EV_KEY, KEY_CAPSLOCK, 1}, {EV_SYN, SYN_REPORT, 0},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, expected[i].type);
        EXPECT_EQ(events[i].code, expected[i].code);
        EXPECT_EQ(events[i].value, expected[i].value);
        // The kernel stamps the time itself.
        EXPECT_EQ(events[i].input_event_sec, 0);
        EXPECT_EQ(events[i].input_event_usec, 0);
    }
}

TEST_F(UinputDeviceTest, AFileWithoutRoomLosesTheKeyboardAfterABoundedWait) {
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
    ASSERT_GT(fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096), 0);
    const char filler[512] = {};
    while (write(pipeEnds[1], filler, sizeof filler) > 0) {
    }
    RecordingNotices notices;
    auto options = Quiet();
    options.notices = &notices;
    auto device = UinputDevice::Create(pipeEnds[1], control_, "/dev/uinput", options);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device->SendKey(KEY_A, true));
    EXPECT_GE(std::chrono::steady_clock::now() - start, options.writeTimeout);
    const std::vector<Notice> lost = {
        {NoticeKind::kRouteLost,
         "the uinput keyboard (/dev/uinput) took no more keys (no room for 100 ms); nothing more "
         "can be typed"}};
    EXPECT_EQ(notices.Reported(), lost);

    // Room again: a lost keyboard writes nothing more, and says so once.
    char drained[4096];
    while (read(pipeEnds[0], drained, sizeof drained) > 0) {
    }
    EXPECT_FALSE(device->SendKey(KEY_A, false));
    EXPECT_EQ(read(pipeEnds[0], drained, sizeof drained), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(notices.Reported(), lost);
    close(pipeEnds[0]);
}

TEST_F(UinputDeviceTest, AFailedWriteLosesTheKeyboard) {
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    RecordingNotices notices;
    auto options = Quiet();
    options.notices = &notices;
    auto device = UinputDevice::Create(full, control_, "/dev/uinput", options);
    EXPECT_FALSE(device->SendKey(KEY_A, true));
    EXPECT_EQ(notices.Reported(),
              (std::vector<Notice>{{NoticeKind::kRouteLost,
                                    "the uinput keyboard (/dev/uinput) took no more keys (No "
                                    "space left on device); nothing more can be typed"}}));
}

TEST_F(UinputDeviceTest, TheFirstKeyWaitsForTheCompositorToOpenTheNewDevice) {
    auto options = Quiet();
    options.settle = std::chrono::milliseconds{150};
    // Taken before creation, so the test holds whether the device waits while it is created or at
    // the first key.
    const auto start = std::chrono::steady_clock::now();
    auto device = Device(options);
    EXPECT_TRUE(device->SendKey(KEY_A, true));
    EXPECT_GE(std::chrono::steady_clock::now() - start, options.settle);
    // The key and its report both arrive: the wait delays the first key and does not drop it.
    ReadEvents(2);
}

TEST(UinputAccess, TheFileIsFoundWhereTheSystemPutsItAndAMissingOneIsExplained) {
    const std::filesystem::path dev =
        std::filesystem::temp_directory_path() / ("uinput-dev-" + std::to_string(getpid()));
    std::filesystem::create_directories(dev / "input");
    // With neither file there the answer is still a path, the usual one, so the explanation has
    // something to name.
    EXPECT_EQ(UinputPath(dev), dev / "uinput");
    EXPECT_EQ(UinputAccessProblem(UinputPath(dev)),
              (dev / "uinput").string() +
                  " does not exist: the kernel's uinput module is not loaded (sudo modprobe "
                  "uinput; to load it at every start, put the line uinput into "
                  "/etc/modules-load.d/uinput.conf)");
    // Older systems keep it among the input devices.
    close(open((dev / "input" / "uinput").c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_EQ(UinputPath(dev), dev / "input" / "uinput");
    // An empty text means that the file can be used.
    EXPECT_EQ(UinputAccessProblem(UinputPath(dev)), "");
    // Now both files exist, and the one directly under dev wins.
    close(open((dev / "uinput").c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_EQ(UinputPath(dev), dev / "uinput");
    std::filesystem::remove_all(dev);
}

}  // namespace
}  // namespace lk
