#pragma once
// One process-wide access point per seam. A program installs its platform's backends all together
// (ScopedPlatform, platform/platform.h); the logic reaches them through the seams' free functions
// and never names a concrete backend.

#include <utility>

namespace lk {

class ScopedPlatform;

// Ends the process with a message naming the seam: a seam used while no platform is installed is
// a wiring mistake that no caller could recover from.
[[noreturn]] void ReportMissingService(const char* seamName);

template <class Service>
class ServiceSlot {
public:
    static Service& Get() {
        if (current_ == nullptr) {
            ReportMissingService(Service::kSeamName);
        }
        return *current_;
    }

private:
    friend class ScopedPlatform;

    // Installs a backend (or none) and returns the one it replaces.
    static Service* Exchange(Service* service) { return std::exchange(current_, service); }

    static inline Service* current_ = nullptr;
};

}  // namespace lk
