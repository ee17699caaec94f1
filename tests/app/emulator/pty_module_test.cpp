/*
 * A background thread keeps pumping the module's line while each test body acts as the host,
 * either through the serial driver or with plain calls on the terminal. SetUp builds a temporary
 * device tree and then starts that thread; TearDown stops it before removing the tree. The tests
 * run in real time, so an expected silence costs its full wait and an expected change is polled
 * for up to a limit.
 */
#include "app/emulator/pty_module.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/emulator/fake_port_entry.h"
#include "platform/serial/serial_reader_driver.h"
#include "platform/serial/usb_serial_ports.h"

namespace lk {
namespace {

// The emulator's module on its pseudo-terminal, announced in a sysfs tree of its own, reached
// through the real serial driver as the program reaches it.
class PtyModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place; each test gets a
        // directory of its own.
        char pattern[] = "/tmp/larkspur-pty-XXXXXX";
        root_ = mkdtemp(pattern);
        entry_ = {root_ / "sys", root_ / "dev", "ttyUSB0"};
        CreateFakePortEntry(entry_, ReaderFirmware::kDescription, line_.TerminalPath());
        pump_ = std::thread([this] {
            while (!stop_) {
                line_.Pump(5);
            }
        });
    }
    void TearDown() override {
        // The flag must be set before the join, or the loop would never end. The join must come
        // before the members are destroyed: the thread uses line_, and destroying a joinable
        // std::thread terminates the process.
        stop_ = true;
        pump_.join();
        std::filesystem::remove_all(root_);
    }

    // Writes the probe frame and collects what comes back within `waitMs`.
    std::string Probe(SerialReaderDriver& driver, FT_HANDLE handle, int waitMs) {
        const std::string frame = "0108000304FF0000";
        DWORD written = 0;
        driver.Write(handle, frame.data(), static_cast<DWORD>(frame.size()), &written);
        std::string answer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        // Runs for the whole wait even after bytes have arrived, so an answer that comes in pieces
        // is joined and surplus bytes would fail the comparison.
        while (std::chrono::steady_clock::now() < deadline) {
            DWORD waiting = 0;
            driver.GetQueueStatus(handle, &waiting);
            if (waiting > 0) {
                std::string bytes(waiting, '\0');
                DWORD read = 0;
                driver.Read(handle, bytes.data(), waiting, &read);
                // Appends only the bytes that were really read, which may be fewer than the queue
                // reported.
                answer.append(bytes, 0, read);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return answer;
    }

    // Must stay declared before line_, which is constructed from it.
    ReaderFirmware firmware_;
    PtyModule line_{firmware_};
    std::filesystem::path root_;
    FakePortEntry entry_;
    // Atomic because the test thread writes it while the pump thread reads it.
    std::atomic<bool> stop_{false};
    std::thread pump_;
};

TEST_F(PtyModuleTest, TheEntryLooksLikeAnFtdiPortOfTheModule) {
    const auto ports = ListFtdiPorts(entry_.sysfs);
    ASSERT_TRUE(ports.has_value());
    ASSERT_EQ(ports->size(), 1U);
    EXPECT_EQ((*ports)[0].name, "ttyUSB0");
    EXPECT_EQ((*ports)[0].description, ReaderFirmware::kDescription);

    // The tree itself remains, so the listing is expected to succeed with no ports rather than to
    // fail.
    RemoveFakePortEntry(entry_);
    EXPECT_TRUE(ListFtdiPorts(entry_.sysfs)->empty());
}

TEST_F(PtyModuleTest, TheModuleAnswersOnlyAtTheLineSpeedTheHostSets) {
    SerialReaderDriver driver({entry_.sysfs, entry_.dev});
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(
        driver.OpenByDescription(ReaderFirmware::kDescription, FT_OPEN_BY_DESCRIPTION, &handle),
        FT_OK);
    driver.SetTimeouts(handle, 100, 100);
    // The port opens at the chip's 9600 baud: the module hears noise.
    EXPECT_EQ(Probe(driver, handle, 150), "");

    ASSERT_EQ(driver.SetBaudRate(handle, 115200), FT_OK);
    EXPECT_EQ(Probe(driver, handle, 300), ReaderFirmware::ProbeAnswer());

    // The speed is right by now, so the silence that follows comes from the firmware and not from
    // a mismatched line.
    firmware_.SetSilent(true);
    EXPECT_EQ(Probe(driver, handle, 150), "");
    driver.Close(handle);
}

// A process that opens the terminal, takes it exclusively and waits to be killed: the host killed
// in the middle of a tick, which never gets to drop the flag itself.
pid_t HoldExclusively(const std::string& terminal) {
    // The pipe makes the parent wait until the child has tried to take the terminal, so the caller
    // never looks at the flag too early.
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY);
        const char held = fd >= 0 && ioctl(fd, TIOCEXCL) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        // The child must not return into the test code; it keeps its descriptor open until the
        // kill.
        for (;;) {
            pause();
        }
    }
    // With the parent's write end closed, a child that dies early makes the read return end of
    // file instead of blocking; held then stays 'n' and the result is -1.
    close(ready[1]);
    char held = 'n';
    (void)!read(ready[0], &held, 1);
    close(ready[0]);
    return held == 'y' ? child : -1;
}

bool Exclusive(const std::string& terminal) {
    const int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    int exclusive = 0;
    // TIOCGEXCL only reads the flag, so asking does not disturb the hold.
    ioctl(fd, TIOCGEXCL, &exclusive);
    close(fd);
    return exclusive != 0;
}

TEST_F(PtyModuleTest, AnExclusiveHoldEndsWithTheHolderAndNotBefore) {
    const pid_t holder = HoldExclusively(line_.TerminalPath());
    ASSERT_GT(holder, 0);
    // Leaves the running pump time to drop the flag wrongly, which the next check would catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(Exclusive(line_.TerminalPath())) << "the flag went while its holder lives";

    kill(holder, SIGKILL);
    // Returns once the child is dead and reaped, so the polling below starts with no holder left.
    waitpid(holder, nullptr, 0);
    bool exclusive = true;
    // Polls 40 times at 50 ms, about 2 seconds at most, and stops as soon as the flag is gone.
    for (int i = 0; i < 40 && exclusive; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        exclusive = Exclusive(line_.TerminalPath());
    }
    EXPECT_FALSE(exclusive) << "the terminal stayed exclusive after its holder was killed";
}

}  // namespace
}  // namespace lk
