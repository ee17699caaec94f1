/*
 * Locates the uinput file by existence alone, then checks the user's rights to it and words a
 * failure by its errno.
 */
#include "platform/uinput/uinput_access.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lk {

std::string UinputPath(const std::string& dev) {
    const std::string usual = dev + "/uinput";
    const std::string older = dev + "/input/uinput";
    // The older place is chosen only if it exists and the usual one does not. With neither there,
    // the usual path is returned, so messages name that one.
    return access(usual.c_str(), F_OK) != 0 && access(older.c_str(), F_OK) == 0 ? older : usual;
}

std::string UinputAccessProblem(const std::string& path) {
    // Reading is asked for too, since UinputDevice::Open() opens the file O_RDWR: lock light
    // events come back through it.
    if (access(path.c_str(), R_OK | W_OK) == 0) {
        return {};
    }
    switch (errno) {
        case ENOENT:
            return path +
                   " does not exist: the kernel's uinput module is not loaded (sudo modprobe "
                   "uinput; to load it at every start, put the line uinput into "
                   "/etc/modules-load.d/uinput.conf)";
        case EACCES:
        case EPERM:
            return path + " is not writable for this user. The larkspur package's udev rule (" +
                   kUinputRule +
                   ") gives it to the user logged in at the seat, as the seat's keyboards are: "
                   "install the package and log in at the seat again. Over a remote login it "
                   "stays root's, so that nobody types into another user's desktop.";
        default:
            return path + ": " + std::strerror(errno);
    }
}

}  // namespace lk
