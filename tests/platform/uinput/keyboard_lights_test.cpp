/*
 * Checks how the lock lights are worked out from the brightness files of a sysfs tree. Each test
 * writes its lights into a temporary tree and compares the bit mask that Lit() builds from them,
 * one bit for each LED code.
 */
#include "platform/uinput/keyboard_lights.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lk {
namespace {

namespace fs = std::filesystem;

// A sysfs tree of our own with the lights a test gives it.
class KeyboardLightsTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's trees.
    KeyboardLightsTest()
        : root_(fs::temp_directory_path() / ("lights-" + std::to_string(getpid()))) {
        fs::create_directories(root_ / "class" / "leds");
    }
    ~KeyboardLightsTest() override { fs::remove_all(root_); }

    void Light(const std::string& name, int brightness) {
        fs::create_directories(root_ / "class" / "leds" / name);
        std::ofstream(root_ / "class" / "leds" / name / "brightness") << brightness << "\n";
    }

    fs::path root_;
};

TEST_F(KeyboardLightsTest, ALightCountsAsLitWhenAnyKeyboardShowsIt) {
    Light("input3::capslock", 0);
    Light("input3::numlock", 1);
    Light("input7::capslock", 1);
    Light("input7::scrolllock", 0);
    // Lights of other devices say nothing of the locks.
    Light("phy0-led", 1);
    Light("platform::mute", 1);
    KeyboardLights lights(root_);
    // Caps Lock is dark on input3 but lit on input7, which is enough. Scroll Lock is dark on its
    // one keyboard, so its bit stays clear.
    EXPECT_EQ(lights.Lit(), (1U << LED_CAPSL) | (1U << LED_NUML));
}

TEST_F(KeyboardLightsTest, TheLightsAreReadAgainAtEachAsking) {
    Light("input3::capslock", 1);
    KeyboardLights lights(root_);
    EXPECT_EQ(lights.Lit(), 1U << LED_CAPSL);
    Light("input3::capslock", 0);
    // Zero means that lights were found and all are dark, unlike the nullopt of the next test.
    EXPECT_EQ(lights.Lit(), 0U);
}

TEST_F(KeyboardLightsTest, WithoutAKeyboardLightTheLocksAreUnknown) {
    Light("phy0-led", 1);
    EXPECT_EQ(KeyboardLights(root_).Lit(), std::nullopt);
    EXPECT_EQ(KeyboardLights(root_ / "missing").Lit(), std::nullopt);
}

}  // namespace
}  // namespace lk
