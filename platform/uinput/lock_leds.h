#pragma once
// The lock lights of a uinput keyboard. A device that declares LEDs is told their state like
// every keyboard of the seat: the compositor (or the console) sets Caps Lock, Num Lock and
// Scroll Lock on all keyboards whenever the shared lock state changes, and the kernel hands
// these EV_LED events to the device's file. A thread reads them as they come, since the kernel
// keeps only a few unread events and drops all of them when more arrive; Lit() reads what has
// arrived up to that moment itself.

#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/uinput/lock_lights.h"

namespace lk {

class LockLeds final : public ILockLights {
public:
    // Reads LED events from the nonblocking `fd`, which stays open until this is destroyed.
    explicit LockLeds(int fd);
    ~LockLeds() override;
    LockLeds(const LockLeds&) = delete;
    LockLeds& operator=(const LockLeds&) = delete;

    // The lit LEDs, bit 1 << LED_CAPSL and so on; nothing until the first LED event came.
    std::optional<std::uint32_t> Lit() override;

private:
    void Watch();
    // Takes every event the file holds now; false once it can no longer be read.
    bool Drain();

    int fd_;
    int stopPipe_[2] = {-1, -1};
    std::mutex mutex_;
    // A stream may end in the middle of a record: the rest of it comes with the next read.
    std::vector<unsigned char> partial_;
    std::optional<std::uint32_t> lit_;
    bool readable_ = true;
    std::thread watcher_;
};

}  // namespace lk
