/*
 * Spaces events by sleeping until last_ plus spacing_, then restarting the count from the actual
 * wake-up.
 */
#include "platform/keycode/event_pacing.h"

#include <thread>

namespace lk {

void EventPacing::Wait() {
    std::this_thread::sleep_until(last_ + spacing_);
    last_ = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::duration EventPacing::SinceLast() const {
    return std::chrono::steady_clock::now() - last_;
}

}  // namespace lk
