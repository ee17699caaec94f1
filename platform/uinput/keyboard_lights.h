#pragma once
// The lock lights of the machine's own keyboards, read from sysfs (class/leds/input<N>::capslock
// and the like, readable by every user). A route that cannot learn the lock state otherwise (a
// remote desktop session) reads it here; a seat without a keyboard that has lights leaves it
// unknown.

#include <filesystem>

#include "platform/uinput/lock_lights.h"

namespace lk {

class KeyboardLights final : public ILockLights {
public:
    explicit KeyboardLights(std::filesystem::path sysfs = "/sys");

    // Read anew at each call: a light counts as lit when any keyboard shows it.
    std::optional<std::uint32_t> Lit() override;

private:
    std::filesystem::path sysfs_;
};

}  // namespace lk
