/*
 * Scans the LED directory under sysfs and folds the lock lights of the input devices into one bit
 * mask, with the kernel's LED numbers as bit positions.
 */
#include "platform/uinput/keyboard_lights.h"

#include <linux/input.h>

#include <array>
#include <fstream>
#include <string>
#include <system_error>

namespace lk {
namespace {

struct Light {
    const char* suffix;
    unsigned led;
};
constexpr std::array<Light, 3> kLights = {{
    {"::numlock", LED_NUML},
    {"::capslock", LED_CAPSL},
    {"::scrolllock", LED_SCROLLL},
}};

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

KeyboardLights::KeyboardLights(std::filesystem::path sysfs) : sysfs_(std::move(sysfs)) {}

std::optional<std::uint32_t> KeyboardLights::Lit() {
    std::error_code error;
    std::filesystem::directory_iterator entries(sysfs_ / "class" / "leds", error);
    if (error) {
        return std::nullopt;
    }
    // Tells "every light that was read is off", which returns 0, from "no light could be read",
    // which returns nullopt.
    bool known = false;
    std::uint32_t lit = 0;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("input", 0) != 0) {
            continue;
        }
        for (const Light& light : kLights) {
            if (!EndsWith(name, light.suffix)) {
                continue;
            }
            std::ifstream brightness(entry.path() / "brightness");
            unsigned value = 0;
            // A brightness file that cannot be read is passed over; the answer stays known as long
            // as another one was read.
            if (brightness >> value) {
                known = true;
                // LED_CAPSL is 1, so a lit "input3::capslock" sets bit 1, value 0x2. Because bits
                // are only added, a dark light on another keyboard cannot clear it.
                lit |= value != 0 ? 1U << light.led : 0U;
            }
        }
    }
    return known ? std::optional<std::uint32_t>(lit) : std::nullopt;
}

}  // namespace lk
