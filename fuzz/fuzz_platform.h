#pragma once
// A whole platform for one fuzz input: the parts a target drives come from the input, every other
// part from one simulated platform made once for the process, so an input pays only for what it
// uses.

#include "platform/platform.h"
#include "platform/sim/sim_platform.h"

namespace fuzz {

inline lk::Platform SimPartsBeside() {
    static lk::SimPlatform spare;
    return spare.Parts();
}

}  // namespace fuzz
