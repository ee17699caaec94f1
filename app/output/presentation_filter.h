#pragma once
// One read per presentation: a tag that stays at the reader is typed once, and counts as
// presented again only after it has been away for a set number of ticks.

#include <cstdint>
#include <string>

namespace lk {

class PresentationFilter {
public:
    explicit PresentationFilter(std::int32_t absentTicks) : absentTicks_(absentTicks) {}

    // A tick that read `id`: true when it is a new presentation, to be typed.
    bool ReadIsNew(const std::string& id);
    // A tick that saw no tag, or could not ask the reader at all.
    void TickWithoutTag();

private:
    std::int32_t absentTicks_;
    std::string lastId_;
    bool present_ = false;
    std::int32_t ticksAway_ = 0;
};

}  // namespace lk
