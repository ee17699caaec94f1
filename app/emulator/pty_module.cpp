#include "app/emulator/pty_module.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "platform/serial/port_holders.h"

namespace lk {
namespace {

DWORD BaudOf(speed_t speed) {
    switch (speed) {
        case B300:
            return 300;
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        case B460800:
            return 460800;
        case B921600:
            return 921600;
        default:
            return 0;
    }
}

}  // namespace

PtyModule::PtyModule(ReaderFirmware& firmware) : firmware_(firmware) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    terminalPath_ = ptsname(master_);
    // Without an open of the host's end, the master reads EIO each time the host closes it.
    keepAlive_ = open(terminalPath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    tcgetattr(master_, &settings);
    cfmakeraw(&settings);
    tcsetattr(master_, TCSANOW, &settings);
}

PtyModule::~PtyModule() {
    if (keepAlive_ >= 0) {
        close(keepAlive_);
    }
    close(master_);
}

std::uint64_t PtyModule::NowUs() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

DWORD PtyModule::LineSpeed() const {
    termios settings{};
    if (tcgetattr(master_, &settings) != 0) {
        return 0;
    }
    return BaudOf(cfgetospeed(&settings));
}

void PtyModule::Pump(int waitMs) {
    int wait = waitMs;
    if (const auto next = firmware_.NextEventUs()) {
        const std::uint64_t now = NowUs();
        const auto untilNext = *next > now ? static_cast<int>((*next - now + 999) / 1000) : 0;
        wait = std::min(wait, untilNext);
    }
    pollfd entry{master_, POLLIN, 0};
    if (poll(&entry, 1, wait) > 0 && (entry.revents & POLLIN) != 0) {
        TakeHostBytes();
    }
    SendAnswers();
    ReleaseExclusiveWhenUnheld();
}

void PtyModule::ReleaseExclusiveWhenUnheld() {
    constexpr std::uint64_t kCheckEveryUs = 250'000;
    const std::uint64_t now = NowUs();
    if (keepAlive_ < 0 || now < nextExclusiveCheckUs_) {
        return;
    }
    nextExclusiveCheckUs_ = now + kCheckEveryUs;
    int exclusive = 0;
    if (ioctl(keepAlive_, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) {
        return;
    }
    // A real port's exclusive flag ends with the last close of the port, even when the holder was
    // killed. Here this emulator keeps the terminal open, so no close is ever the last one: the
    // flag is dropped once no other process has the terminal open.
    if (ProcessesHolding(terminalPath_, getpid()).empty()) {
        ioctl(keepAlive_, TIOCNXCL);
    }
}

void PtyModule::TakeHostBytes() {
    char buffer[512];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            // The module hears the bytes at the speed the host's end of the line runs at now.
            firmware_.SetLineSpeed(LineSpeed());
            firmware_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)), NowUs());
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
}

void PtyModule::SendAnswers() {
    const std::string bytes = firmware_.TakeAnswerBytes(NowUs());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // A host that does not read (its port closed) overruns the line, as on a real UART:
            // what does not fit is lost, and the host's next purge drops the rest.
            pollfd entry{master_, POLLOUT, 0};
            if (poll(&entry, 1, 10) <= 0) {
                break;
            }
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
}

}  // namespace lk
