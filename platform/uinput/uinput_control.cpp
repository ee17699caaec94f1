/*
 * Passes requests to ioctl() through one shared, stateless object and returns the errno as a
 * value.
 */
#include "platform/uinput/uinput_control.h"

#include <sys/ioctl.h>

#include <cerrno>

namespace lk {
namespace {

class KernelControl final : public IUinputControl {
public:
    int Control(int fd, unsigned long request, std::uintptr_t argument) override {
        int result = 0;
        do {
            // A call interrupted by a signal is repeated, so callers never get EINTR.
            result = ioctl(fd, request, argument);
        } while (result < 0 && errno == EINTR);
        return result < 0 ? errno : 0;
    }
};

}  // namespace

IUinputControl& KernelUinputControl() {
    static KernelControl control;
    return control;
}

}  // namespace lk
