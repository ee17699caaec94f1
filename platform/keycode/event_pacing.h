#pragma once
// Key events of a keyboard of our own, spaced a least time apart: compositors drop a client
// whose events come faster than they read them.

#include <chrono>

namespace lk {

class EventPacing {
public:
    // The spacing of every keyboard that is not told another.
    static constexpr std::chrono::microseconds kDefaultSpacing{250};

    explicit EventPacing(std::chrono::microseconds spacing) : spacing_(spacing) {}

    // Waits until the next event may go, and counts it as gone now.
    void Wait();
    // The time since the last event, by which a keyboard tells a pause in its typing.
    std::chrono::steady_clock::duration SinceLast() const;

private:
    std::chrono::microseconds spacing_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace lk
