#include "platform/serial/port_access_report.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/serial/port_holders.h"

namespace lk {
namespace {

namespace fs = std::filesystem;

std::string GroupName(gid_t gid) {
    const group* entry = getgrgid(gid);
    return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

// Whether the group database lists this user in `gid`: then only the session's groups, fixed at
// login, are out of date.
bool ListedInGroup(gid_t gid) {
    const passwd* user = getpwuid(getuid());
    if (user == nullptr) {
        return false;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
            return false;
        }
    }
    groups.resize(static_cast<std::size_t>(count));
    for (const gid_t listed : groups) {
        if (listed == gid) {
            return true;
        }
    }
    return false;
}

std::string PermissionAdvice(const fs::path& port) {
    struct stat node {};
    if (stat(port.c_str(), &node) != 0) {
        return "";
    }
    // A port whose group may not read and write it, or whose group is root's, is not given to a
    // group at all: joining the group would not help, the udev rule would.
    if ((node.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || node.st_gid == 0) {
        return " No group may open it: the udev rule that comes with larkspur "
               "(60-larkspur-reader.rules) gives the module's port to the group dialout and to "
               "the user at the seat. Install it, then unplug the module and plug it in again.";
    }
    const std::string group = GroupName(node.st_gid);
    if (ListedInGroup(node.st_gid)) {
        return " You are in the group " + group +
               " already, but this session started before you were added: log out and in "
               "again.";
    }
    return " The port belongs to the group " + group +
           ": add yourself to it with\n    sudo usermod -aG " + group +
           " $USER\nthen log out and in again.";
}

std::string BusyAdvice(const fs::path& port) {
    const auto holders = ProcessesHolding(port, getpid());
    if (holders.empty()) {
        return " Another program holds it, one that this user cannot see; `sudo fuser -v " +
               port.string() + "` names it. Close that program.";
    }
    std::string names;
    for (const PortHolder& holder : holders) {
        names.append(names.empty() ? "" : ", ")
            .append(holder.command)
            .append(" (process ")
            .append(std::to_string(holder.pid))
            .append(")");
    }
    return " It is held by " + names + ". Close that program.";
}

}  // namespace

void PortAccessReport::OnOpened(const fs::path& port) {
    if (!told_.empty()) {
        notices_.Report({NoticeKind::kPortCondition,
                         "the reader's port " + port.string() + " is open now.",
                         Notice::Phase::kOver});
        told_.clear();
    }
}

std::string PortAccessReport::Advice(const fs::path& port, int error) const {
    switch (error) {
        case EACCES:
        case EPERM:
            return PermissionAdvice(port);
        case EBUSY:
            return BusyAdvice(port);
        default:
            return "";
    }
}

void PortAccessReport::OnOpenFailed(const fs::path& port, int error) {
    // The condition is the port and the error; who holds a busy port is told when it begins; a
    // holder that goes while the port stays busy is no news worth another line.
    const std::string condition = port.string() + ": " + std::strerror(error);
    if (condition == told_) {
        return;
    }
    told_ = condition;
    notices_.Report({NoticeKind::kPortCondition,
                     "cannot open the reader's port " + condition + "." + Advice(port, error) +
                         " Larkspur tries again every second.",
                     Notice::Phase::kBegun});
}

}  // namespace lk
