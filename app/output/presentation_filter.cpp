/*
 * Tells a new presentation from a lasting one by the last ID and a count of empty ticks capped at
 * absentTicks_.
 */
#include "app/output/presentation_filter.h"

namespace lk {

bool PresentationFilter::ReadIsNew(const std::string& id) {
    const bool same = present_ && id == lastId_ && ticksAway_ < absentTicks_;
    lastId_ = id;
    present_ = true;
    ticksAway_ = 0;
    return !same;
}

void PresentationFilter::TickWithoutTag() {
    if (present_ && ticksAway_ < absentTicks_) {
        ++ticksAway_;
    }
}

}  // namespace lk
