/*
 * Walks the numbered directories of /proc and compares what each process has open with the wanted
 * device by device number, not by path. A descriptor directory that cannot be opened counts as
 * empty, so its process is passed over without an error.
 */
#include "platform/serial/port_holders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace lk {
namespace fs = std::filesystem;

std::vector<PortHolder> ProcessesHolding(const fs::path& device, pid_t except,
                                         const fs::path& proc) {
    std::vector<PortHolder> holders;
    struct stat wanted {};
    if (stat(device.c_str(), &wanted) != 0 || !S_ISCHR(wanted.st_mode)) {
        return holders;
    }
    std::error_code error;
    for (const auto& process : fs::directory_iterator(proc, error)) {
        const std::string name = process.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            })) {
            continue;
        }
        const auto pid = static_cast<pid_t>(std::stol(name));
        if (pid == except) {
            continue;
        }
        std::error_code unreadable;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
            struct stat open {};
            if (stat(fd.path().c_str(), &open) == 0 && S_ISCHR(open.st_mode) &&
                open.st_rdev == wanted.st_rdev) {
                PortHolder holder{pid, {}};
                // The process may have ended since its descriptor was seen; comm then cannot be
                // read, and the holder is listed with an empty command.
                std::ifstream comm(process.path() / "comm");
                std::getline(comm, holder.command);
                holders.push_back(holder);
                // One match is enough: a process with the port open twice is listed once.
                break;
            }
        }
    }
    // Directory order is not specified, and comparing numbers puts 99 before 1000, which comparing
    // the names as text would not.
    std::sort(holders.begin(), holders.end(),
              [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}

}  // namespace lk
