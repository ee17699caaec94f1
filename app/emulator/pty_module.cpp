#include "app/emulator/pty_module.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace lk {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

unsigned long BaudOf(speed_t speed) {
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

PtyModule::PtyModule(EmulatedReader& module) : module_(module) {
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
    if (module_.OpenByDescription(EmulatedReader::kDescription, FT_OPEN_BY_DESCRIPTION, &handle_) !=
        FT_OK) {
        throw std::runtime_error("the emulated module did not open");
    }
}

PtyModule::~PtyModule() {
    module_.Close(handle_);
    if (keepAlive_ >= 0) {
        close(keepAlive_);
    }
    close(master_);
}

unsigned long PtyModule::LineSpeed() const {
    termios settings{};
    if (tcgetattr(master_, &settings) != 0) {
        return 0;
    }
    return BaudOf(cfgetospeed(&settings));
}

void PtyModule::Pump(int waitMs) {
    pollfd entry{master_, POLLIN, 0};
    if (poll(&entry, 1, waitMs) > 0 && (entry.revents & POLLIN) != 0) {
        TakeHostBytes();
        CutFrames();
    }
    SendAnswers();
    // The module records every call for tests; a long-running emulator keeps none of them.
    module_.ClearCalls();
}

void PtyModule::TakeHostBytes() {
    char buffer[512];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            fromHost_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
}

void PtyModule::CutFrames() {
    // A frame is hex text: start byte 01, then its own length in bytes, so it is twice that many
    // characters. Anything else ahead of a start byte is noise on the line and dropped.
    for (;;) {
        while (fromHost_.size() >= 2 && fromHost_.compare(0, 2, "01") != 0) {
            fromHost_.erase(0, 1);
        }
        if (fromHost_.size() < 4) {
            return;
        }
        const int high = HexDigit(fromHost_[2]);
        const int low = HexDigit(fromHost_[3]);
        const int length = high < 0 || low < 0 ? 0 : high * 16 + low;
        if (length < 3) {
            fromHost_.erase(0, 2);
            continue;
        }
        const auto characters = static_cast<std::size_t>(length) * 2;
        if (fromHost_.size() < characters) {
            return;
        }
        // The module hears the frame at the speed the host's end of the line runs at.
        module_.SetBaudRate(handle_, static_cast<DWORD>(LineSpeed()));
        DWORD written = 0;
        module_.Write(handle_, fromHost_.data(), static_cast<DWORD>(characters), &written);
        fromHost_.erase(0, characters);
    }
}

void PtyModule::SendAnswers() {
    DWORD waiting = 0;
    if (module_.GetQueueStatus(handle_, &waiting) != FT_OK || waiting == 0) {
        return;
    }
    std::vector<char> bytes(waiting);
    DWORD read = 0;
    module_.Read(handle_, bytes.data(), waiting, &read);
    std::size_t done = 0;
    while (done < read) {
        const ssize_t n = write(master_, bytes.data() + done, read - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            break;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd entry{master_, POLLOUT, 0};
            poll(&entry, 1, 10);
        }
    }
}

}  // namespace lk
