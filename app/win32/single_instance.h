#pragma once
// One larkspur.exe per Windows session: a second one would type every ID a second time. The
// first owns a named mutex in the session's namespace for as long as it runs; Windows drops it
// with the process, however it ends.

#include <windows.h>

namespace lk {

class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another larkspur.exe of this session runs.
    bool Acquired() const { return acquired_; }

    static constexpr const char* kRefusal =
        "Larkspur is already running. A second one would type every tag ID twice, so this one "
        "does not start.";

private:
    HANDLE mutex_ = nullptr;
    bool acquired_ = true;
};

}  // namespace lk
