#pragma once
// The lock lights of the seat's keyboards, as the kernel numbers them (LED_NUML, LED_CAPSL,
// LED_SCROLLL). Compositors light them on every keyboard from the one lock state of the seat,
// which they otherwise tell only the client that has the keyboard focus.

#include <cstdint>
#include <optional>

namespace lk {

class ILockLights {
public:
    virtual ~ILockLights() = default;
    // The lit lights, bit 1 << LED_CAPSL and so on; nothing while no light is known.
    virtual std::optional<std::uint32_t> Lit() = 0;
};

}  // namespace lk
