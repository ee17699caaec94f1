/*
 * Plays a fixed round of scenes on the emulated reader. Start arms a single-shot timer; Play
 * applies one scene, prints its narration, notes the next and arms the timer again, so the round
 * repeats for as long as the Qt event loop runs.
 */
#include "app/demo/demo_scenario.h"

#include <array>
#include <string>
#include <vector>

namespace lk {

namespace {

struct Scene {
    const char* narration;
    bool attached;
    std::vector<EmulatedTag> tags;
    int seconds;
};

// Scenes change half-way between two poll ticks, so that every scene is seen by whole ticks.
const std::array<Scene, 5>& Scenes() {
    static const std::array<Scene, 5> scenes = {{
        {"reader attached, nothing in its field", true, {}, 3},
        {"ISO 15693 tag E0 04 01 50 8A 3C 21 7F held at the reader",
         true,
         {{ReaderFirmware::kIso15693, {0xE0, 0x04, 0x01, 0x50, 0x8A, 0x3C, 0x21, 0x7F}}},
         4},
        {"tag taken away", true, {}, 3},
        {"tag 30 08 33 B2 DD D9 01 40 00 00 of the second protocol held at the reader",
         true,
         {{ReaderFirmware::kSecondProtocol,
           {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0x00, 0x00}}},
         4},
        {"reader unplugged", false, {}, 3},
    }};
    return scenes;
}

// Scene lengths are whole seconds, so this offset carries through the round: the changes fall
// nominally at 0.5, 3.5, 7.5, 10.5 and 14.5 seconds, and the first scene returns at 17.5.
constexpr int kFirstSceneMs = 500;

}  // namespace

DemoScenario::DemoScenario(ReaderFirmware& module, std::ostream& out) : module_(module), out_(out) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Play(next_); });
}

void DemoScenario::Start() {
    // Puts an empty reader in place at once, as the first scene comes only when the timer fires.
    module_.SetAttached(true);
    module_.SetTags({});
    timer_.start(kFirstSceneMs);
}

void DemoScenario::Play(std::size_t scene) {
    const Scene& now = Scenes()[scene];
    module_.SetAttached(now.attached);
    module_.SetTags(now.tags);
    out_ << "demo: " << now.narration << std::endl;
    // Wraps after the last scene: (4 + 1) % 5 is 0.
    next_ = (scene + 1) % Scenes().size();
    timer_.start(now.seconds * 1000);
}

}  // namespace lk
