#pragma once
// The clock: every wait of the program is a millisecond sleep on the calling thread.

#include <cstdint>

#include "platform/service_slot.h"
#include "platform/win_types.h"

namespace lk {

class IClock {
public:
    static constexpr const char* kSeamName = "clock";
    virtual ~IClock() = default;

    // Suspends the calling thread for `milliseconds`.
    virtual void Sleep(DWORD milliseconds) = 0;
    // Milliseconds since an arbitrary fixed start; never goes backwards.
    virtual std::uint64_t NowMs() = 0;
};

using ClockSlot = ServiceSlot<IClock>;

inline void Sleep(DWORD milliseconds) {
    ClockSlot::Get().Sleep(milliseconds);
}
inline std::uint64_t NowMs() {
    return ClockSlot::Get().NowMs();
}

}  // namespace lk
