#include "platform/serial/serial_reader_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/serial/usb_serial_ports.h"

namespace lk {
namespace {

using Clock = std::chrono::steady_clock;

// The FTDI chip comes up at 9600 baud until the host sets a speed.
constexpr speed_t kPowerOnSpeed = B9600;
constexpr DWORD kPurgeTx = 2;

std::optional<speed_t> SpeedConstant(DWORD baud) {
    switch (baud) {
        case 300:
            return B300;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return std::nullopt;
    }
}

// Raw bytes both ways, 8 data bits, no parity, one stop bit, no flow control of either kind, and
// reads that never block on their own: every wait is a poll with a deadline.
bool MakeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return false;
    }
    cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetspeed(&settings, kPowerOnSpeed);
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Milliseconds left until `deadline`, 0 once it has passed.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

enum class Wait { Ready, TimedOut, Failed };

// Waits until `fd` is ready for `events` or the deadline passes. A hung-up line (the adapter
// pulled out, the far end of a pseudo-terminal closed) fails rather than waits.
Wait WaitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, MsLeft(deadline));
        if (ready > 0) {
            if ((entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                return Wait::Failed;
            }
            return Wait::Ready;
        }
        if (ready == 0) {
            return Wait::TimedOut;
        }
        if (errno != EINTR) {
            return Wait::Failed;
        }
    }
}

}  // namespace

SerialReaderDriver::SerialReaderDriver(SerialRoots roots, PortAccessReport* report)
    : roots_(std::move(roots)), report_(report) {}

SerialReaderDriver::~SerialReaderDriver() {
    while (!ports_.empty()) {
        Close(reinterpret_cast<FT_HANDLE>(ports_.begin()->first));
    }
}

SerialReaderDriver::Port* SerialReaderDriver::Find(FT_HANDLE handle) {
    const auto found = ports_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == ports_.end() ? nullptr : &found->second;
}

FT_STATUS SerialReaderDriver::CountDevices(DWORD* count, void* /*unused*/, DWORD flags) {
    if (count == nullptr || flags != FT_LIST_NUMBER_ONLY) {
        return FT_IO_ERROR;
    }
    const auto ports = ListFtdiPorts(roots_.sysfs);
    if (!ports) {
        return FT_IO_ERROR;
    }
    *count = static_cast<DWORD>(ports->size());
    return FT_OK;
}

FT_STATUS SerialReaderDriver::OpenByDescription(const char* description, DWORD flags,
                                                FT_HANDLE* handle) {
    if (description == nullptr || handle == nullptr || flags != FT_OPEN_BY_DESCRIPTION) {
        return FT_DEVICE_NOT_FOUND;
    }
    const auto ports = ListFtdiPorts(roots_.sysfs);
    if (!ports) {
        return FT_DEVICE_NOT_FOUND;
    }
    const UsbSerialPort* match = nullptr;
    for (const auto& port : *ports) {
        if (port.description == description) {
            match = &port;
            break;
        }
    }
    if (match == nullptr) {
        return FT_DEVICE_NOT_FOUND;
    }
    const auto path = roots_.dev / match->name;
    // No controlling terminal, and no wait for a carrier before the open returns.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (report_ != nullptr) {
            report_->OnOpenFailed(path, errno);
        }
        return FT_DEVICE_NOT_OPENED;
    }
    // Another program that holds the port exclusively makes this open fail with EBUSY above;
    // from here on this program holds it, until Close.
    if (ioctl(fd, TIOCEXCL) != 0 || !MakeRaw(fd)) {
        close(fd);
        return FT_DEVICE_NOT_OPENED;
    }
    if (report_ != nullptr) {
        report_->OnOpened(path);
    }
    const std::uintptr_t key = nextHandle_++;
    ports_[key] = Port{fd};
    *handle = reinterpret_cast<FT_HANDLE>(key);
    return FT_OK;
}

FT_STATUS SerialReaderDriver::Purge(FT_HANDLE handle, DWORD mask) {
    Port* port = Find(handle);
    if (port == nullptr) {
        return FT_INVALID_HANDLE;
    }
    const bool rx = (mask & FT_PURGE_RX) != 0;
    const bool tx = (mask & kPurgeTx) != 0;
    if (!rx && !tx) {
        return FT_OK;
    }
    const int queue = rx && tx ? TCIOFLUSH : (rx ? TCIFLUSH : TCOFLUSH);
    return tcflush(port->fd, queue) == 0 ? FT_OK : FT_IO_ERROR;
}

FT_STATUS SerialReaderDriver::SetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs) {
    Port* port = Find(handle);
    if (port == nullptr) {
        return FT_INVALID_HANDLE;
    }
    port->readTimeoutMs = readMs;
    port->writeTimeoutMs = writeMs;
    return FT_OK;
}

FT_STATUS SerialReaderDriver::SetBaudRate(FT_HANDLE handle, DWORD baud) {
    Port* port = Find(handle);
    if (port == nullptr) {
        return FT_INVALID_HANDLE;
    }
    const auto speed = SpeedConstant(baud);
    termios settings{};
    if (!speed || tcgetattr(port->fd, &settings) != 0) {
        return FT_IO_ERROR;
    }
    cfsetspeed(&settings, *speed);
    return tcsetattr(port->fd, TCSANOW, &settings) == 0 ? FT_OK : FT_IO_ERROR;
}

FT_STATUS SerialReaderDriver::ChangeDtr(FT_HANDLE handle, unsigned long request) {
    Port* port = Find(handle);
    if (port == nullptr) {
        return FT_INVALID_HANDLE;
    }
    const int dtr = TIOCM_DTR;
    if (ioctl(port->fd, request, &dtr) == 0) {
        return FT_OK;
    }
    // A line without modem control lines (a pseudo-terminal) has no DTR to move; that is no fault
    // of the link.
    return errno == ENOTTY ? FT_OK : FT_IO_ERROR;
}

FT_STATUS SerialReaderDriver::SetDtr(FT_HANDLE handle) {
    return ChangeDtr(handle, TIOCMBIS);
}

FT_STATUS SerialReaderDriver::ClearDtr(FT_HANDLE handle) {
    return ChangeDtr(handle, TIOCMBIC);
}

FT_STATUS SerialReaderDriver::Write(FT_HANDLE handle, const void* bytes, DWORD count,
                                    DWORD* written) {
    Port* port = Find(handle);
    if (written != nullptr) {
        *written = 0;
    }
    if (port == nullptr) {
        return FT_INVALID_HANDLE;
    }
    if (bytes == nullptr && count != 0) {
        return FT_IO_ERROR;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(port->writeTimeoutMs);
    const auto* next = static_cast<const unsigned char*>(bytes);
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = write(port->fd, next + done, count - done);
        if (n > 0) {
            done += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            break;
        }
        if (WaitReady(port->fd, POLLOUT, deadline) != Wait::Ready) {
            break;
        }
    }
    if (written != nullptr) {
        *written = done;
    }
    return done == count ? FT_OK : FT_IO_ERROR;
}

FT_STATUS SerialReaderDriver::GetQueueStatus(FT_HANDLE handle, DWORD* waiting) {
    Port* port = Find(handle);
    if (port == nullptr || waiting == nullptr) {
        return FT_INVALID_HANDLE;
    }
    int queued = 0;
    if (ioctl(port->fd, FIONREAD, &queued) != 0) {
        *waiting = 0;
        return FT_IO_ERROR;
    }
    *waiting = static_cast<DWORD>(queued);
    return FT_OK;
}

FT_STATUS SerialReaderDriver::Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* read) {
    Port* port = Find(handle);
    if (read != nullptr) {
        *read = 0;
    }
    if (port == nullptr) {
        return FT_INVALID_HANDLE;
    }
    if (buffer == nullptr && count != 0) {
        return FT_IO_ERROR;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(port->readTimeoutMs);
    auto* next = static_cast<unsigned char*>(buffer);
    DWORD done = 0;
    FT_STATUS status = FT_OK;
    while (done < count) {
        const ssize_t n = ::read(port->fd, next + done, count - done);
        if (n > 0) {
            done += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A raw line reads 0 bytes, not EAGAIN, when nothing has come; a line that went away
        // fails the read or the wait, which is an error rather than a quiet line.
        if (n < 0 && errno != EAGAIN) {
            status = FT_IO_ERROR;
            break;
        }
        const Wait wait = WaitReady(port->fd, POLLIN, deadline);
        if (wait != Wait::Ready) {
            status = wait == Wait::Failed ? FT_IO_ERROR : FT_OK;
            break;
        }
    }
    if (read != nullptr) {
        *read = done;
    }
    return status;
}

FT_STATUS SerialReaderDriver::Close(FT_HANDLE handle) {
    const auto found = ports_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == ports_.end()) {
        return FT_INVALID_HANDLE;
    }
    // The exclusive flag belongs to the terminal, not to this descriptor: left set, it would
    // lock everyone else out after the close.
    ioctl(found->second.fd, TIOCNXCL);
    close(found->second.fd);
    ports_.erase(found);
    return FT_OK;
}

}  // namespace lk
