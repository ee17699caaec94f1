#pragma once
// One larkspur per user and X display: a second one would type every ID a second time. The first
// holds a lock on a file in the user's runtime directory ($XDG_RUNTIME_DIR) for as long as it
// runs; the kernel drops the lock with the process, however it ends.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace lk {

class SingleInstance {
public:
    // Tries to take the lock of `display` under `runtimeDir`. An empty `runtimeDir` (no login
    // session) takes no lock and lets the program run.
    SingleInstance(const std::filesystem::path& runtimeDir, const std::string& display);
    // The same for this session: $XDG_RUNTIME_DIR and $WAYLAND_DISPLAY, or $DISPLAY on X11.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another larkspur holds the lock.
    bool Acquired() const { return acquired_; }
    // Why this one does not start, for the user; only when not acquired.
    std::string Refusal() const;

    // The lock file of `display` under `runtimeDir`: one per display, the screen number dropped.
    static std::filesystem::path LockPath(const std::filesystem::path& runtimeDir,
                                          const std::string& display);

private:
    std::string display_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool acquired_ = true;
    // The holder's process, as it wrote into the file; 0 when unknown.
    pid_t holder_ = 0;
};

}  // namespace lk
