#include "app/linux/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lk {

namespace fs = std::filesystem;

fs::path SingleInstance::LockPath(const fs::path& runtimeDir, const std::string& display) {
    std::string name = display;
    // ":0" and ":0.0" are the same display.
    const auto colon = name.rfind(':');
    const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) {
        name.erase(dot);
    }
    std::replace(name.begin(), name.end(), '/', '_');
    return runtimeDir / ("larkspur-" + name + ".lock");
}

SingleInstance::SingleInstance(const fs::path& runtimeDir, const std::string& display)
    : display_(display) {
    if (runtimeDir.empty()) {
        return;
    }
    path_ = LockPath(runtimeDir, display);
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // A runtime directory that cannot hold the file is no reason to refuse the user.
        return;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        const std::string pid = std::to_string(getpid()) + "\n";
        if (ftruncate(fd_, 0) == 0) {
            (void)!pwrite(fd_, pid.data(), pid.size(), 0);
        }
        return;
    }
    if (errno == EWOULDBLOCK) {
        acquired_ = false;
        char text[32] = {};
        if (pread(fd_, text, sizeof text - 1, 0) > 0) {
            holder_ = static_cast<pid_t>(std::strtol(text, nullptr, 10));
        }
    }
    close(fd_);
    fd_ = -1;
}

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The desktop the keystrokes go to: a Wayland session's own display, where XWayland's $DISPLAY
// may be set as well.
std::string SessionDisplay() {
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    return wayland.empty() ? Environment("DISPLAY") : wayland;
}

}  // namespace

SingleInstance::SingleInstance()
    : SingleInstance(Environment("XDG_RUNTIME_DIR"), SessionDisplay()) {}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) {
        // The file stays: removing it would let a third instance lock a new file while a second
        // one still waits on the old.
        close(fd_);
    }
}

std::string SingleInstance::Refusal() const {
    std::string text = "already running on display " + display_;
    if (holder_ > 0) {
        text += " (process " + std::to_string(holder_) + ")";
    }
    return text + "; a second one would type every ID twice, so this one does not start. (" +
           path_.string() + " holds its lock.)";
}

}  // namespace lk
