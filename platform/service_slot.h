#pragma once
// One process-wide access point per seam. Executables and tests install a backend; the logic
// reaches it through the seam's free functions and never names a concrete backend.

#include <utility>

namespace lk {

// Ends the process with a message naming the seam: calling a seam before installing a backend is a
// wiring mistake that no caller could recover from.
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
    // Installs a backend (or none) and returns the one it replaces.
    static Service* Exchange(Service* service) { return std::exchange(current_, service); }

private:
    static inline Service* current_ = nullptr;
};

// Installs a backend for the lifetime of a scope and puts the previous one back afterwards.
template <class Service>
class ScopedService {
public:
    explicit ScopedService(Service& service)
        : previous_(ServiceSlot<Service>::Exchange(&service)) {}
    ~ScopedService() { ServiceSlot<Service>::Exchange(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* previous_;
};

}  // namespace lk
