#pragma once
// A uinput device is set up by ioctl calls on its file. They sit behind this seam so that the
// setup can be checked without the kernel's uinput module: against a recording stand-in, or
// against a file that is no uinput device at all.

#include <cstdint>
#include <stdexcept>

namespace lk {

// Why a uinput keyboard cannot be made, in words for the user.
class UinputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IUinputControl {
public:
    virtual ~IUinputControl() = default;
    // ioctl(fd, request, argument): 0, or the errno of the failure.
    virtual int Control(int fd, unsigned long request, std::uintptr_t argument) = 0;
};

// The kernel's own ioctl.
IUinputControl& KernelUinputControl();

}  // namespace lk
