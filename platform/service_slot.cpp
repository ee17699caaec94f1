#include "platform/service_slot.h"

#include <cstdio>
#include <cstdlib>

namespace lk {

void ReportMissingService(const char* seamName) {
    std::fprintf(stderr, "larkspur: no %s backend is installed\n", seamName);
    std::abort();
}

}  // namespace lk
