#include "platform/uinput/uinput_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/uinput/key_events.h"
#include "platform/uinput/keyboard_setup.h"

namespace lk {

std::unique_ptr<UinputDevice> UinputDevice::Open(const std::string& path, Options options) {
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == ENODEV || errno == ENXIO)) {
        // The node is there (udev makes it at boot) but no driver answers behind it.
        throw UinputError(path + ": the kernel has no uinput driver (sudo modprobe uinput)");
    }
    if (fd < 0) {
        throw UinputError(path + ": " + std::strerror(errno));
    }
    return Create(fd, KernelUinputControl(), path, options);
}

std::unique_ptr<UinputDevice> UinputDevice::Create(int fd, IUinputControl& control,
                                                   const std::string& path, Options options) {
    try {
        // A key waits for room with a bounded wait rather than blocking in write.
        const int flags = fcntl(fd, F_GETFL);
        // Create() may be given a descriptor that Open() did not open, so the flag is set here,
        // keeping the others. The light reader depends on it too: its reads end at EAGAIN.
        if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
            throw UinputError(path + ": " + std::strerror(errno));
        }
        SetUpKeyboard(fd, control, path);
    } catch (...) {
        // No object owns the descriptor yet, so no destructor would close it.
        close(fd);
        throw;
    }
    return std::unique_ptr<UinputDevice>(new UinputDevice(fd, control, path, options));
}

// The device already exists when created_ is taken, so the settle time runs from after its
// creation.
UinputDevice::UinputDevice(int fd, IUinputControl& control, std::string path, Options options)
    : fd_(fd),
      control_(control),
      path_(std::move(path)),
      options_(options),
      created_(std::chrono::steady_clock::now()),
      leds_(std::make_unique<LockLeds>(fd)) {}

UinputDevice::~UinputDevice() {
    // The reader of the lights goes first: it polls the file closed below.
    leds_.reset();
    // Removal is a request on the descriptor, so it comes before the close.
    TearDownKeyboard(fd_, control_);
    close(fd_);
}

bool UinputDevice::SendKey(unsigned evdevCode, bool down) {
    if (lost_) {
        return false;
    }
    std::this_thread::sleep_until(created_ + options_.settle);
    const auto events = KeyEvents(evdevCode, down);
    const int error = WriteEvents(fd_, events.data(), sizeof events, options_.writeTimeout);
    if (error == 0) {
        return true;
    }
    lost_ = true;
    if (options_.notices != nullptr) {
        options_.notices->Report(
            {NoticeKind::kRouteLost,
             "the uinput keyboard (" + path_ + ") took no more keys (" +
                 (error == ETIMEDOUT
                      ? "no room for " + std::to_string(options_.writeTimeout.count()) + " ms"
                      : std::string(std::strerror(error))) +
                 "); nothing more can be typed"});
    }
    return false;
}

}  // namespace lk
