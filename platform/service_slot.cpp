/*
 * Names the seam on stderr, then aborts, so no destructors or exit handlers run.
 */
#include "platform/service_slot.h"

#include <cstdio>
#include <cstdlib>

namespace lk {

void ReportMissingService(const char* seamName) {
    std::fprintf(stderr, "larkspur: the %s was used while no platform was installed\n", seamName);
    std::abort();
}

}  // namespace lk
