#pragma once
// Which processes have a character device open, found through /proc: the answer to "who holds
// the port?" when an open fails with EBUSY.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lk {

struct PortHolder {
    pid_t pid = 0;
    // The process's command name, as in /proc/PID/comm.
    std::string command;
};

// Every process other than `except` with an open file on the same character device as `device`
// (followed through symbolic links, so a port's alias or a bind mount matches too), in process
// order. Processes whose descriptors this user may not read are not seen. Empty when `device`
// is not a character device.
std::vector<PortHolder> ProcessesHolding(const std::filesystem::path& device, pid_t except,
                                         const std::filesystem::path& proc = "/proc");

}  // namespace lk
