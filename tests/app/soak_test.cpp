// A long run of the poll cycle on the virtual clock, through every scene the emulated module
// plays: a tag under either protocol, no tag, no module, a module pulled out at any driver call
// and plugged in again, an open or a count that fails, a silent module. Nothing may stay open
// after a tick, and the memory the program holds must not grow with the number of ticks.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "app/bar_window_display.h"
#include "app/larkspur_app.h"
#include "app/larkspur_dlg.h"
#include "app/resource.h"
#include "platform/keys/us_layout.h"
#include "platform/sim/key_event_text.h"
#include "platform/sim/sim_platform.h"

namespace {

// Blocks the program holds at a time: every allocation counts until it is freed.
std::atomic<std::int64_t> g_liveAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    g_liveAllocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}
void operator delete(void* block) noexcept {
    if (block != nullptr) {
        g_liveAllocations.fetch_sub(1, std::memory_order_relaxed);
        std::free(block);
    }
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

#ifndef LARKSPUR_SOAK_TICKS
#define LARKSPUR_SOAK_TICKS 100000
#endif
constexpr int kTicks = LARKSPUR_SOAK_TICKS;
// Ticks before the memory is first measured: caches and buffers that are made once are made.
constexpr int kWarmUpTicks = 1000;

const lk::EmulatedTag kTag{lk::ReaderFirmware::kIso15693,
                           {0xE0, 0x04, 0x01, 0x50, 0x8A, 0x3C, 0x21, 0x7F}};
const lk::EmulatedTag kSecondTag{lk::ReaderFirmware::kSecondProtocol,
                                 {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

enum class Scene {
    Tag,
    NoTag,
    SecondProtocol,
    Unplug,
    Replug,
    OpenFails,
    CountFails,
    Silent,
    Gone
};
constexpr Scene kScenes[] = {Scene::Tag,        Scene::NoTag,  Scene::SecondProtocol,
                             Scene::Unplug,     Scene::Replug, Scene::OpenFails,
                             Scene::CountFails, Scene::Silent, Scene::Gone};

class Soak : public ::testing::Test {
protected:
    void Arrange(Scene scene, int tick) {
        reader.Firmware().SetAttached(scene != Scene::Gone);
        reader.SetOpenFails(scene == Scene::OpenFails);
        reader.SetCountFails(scene == Scene::CountFails);
        reader.Firmware().SetSilent(scene == Scene::Silent);
        if (scene == Scene::Tag || scene == Scene::Unplug) {
            reader.Firmware().SetTags({kTag});
        } else if (scene == Scene::SecondProtocol) {
            reader.Firmware().SetTags({kSecondTag});
        } else {
            reader.Firmware().SetTags({});
        }
        if (scene == Scene::Unplug) {
            // A different driver call each time, up to the last of a tagged tick.
            reader.Firmware().UnplugAtCall(static_cast<std::size_t>(tick / 9 % 160) + 1);
        }
    }

    // What a tick of the scene types; null where it depends on the call the module is pulled at.
    static const char* Typed(Scene scene) {
        switch (scene) {
            case Scene::Tag:
                return "E00401508A3C217F\r\n";
            case Scene::SecondProtocol:
                return "0102030405060708090A\r\n";
            case Scene::Unplug:
                return nullptr;
            default:
                return "";
        }
    }

    lk::BarWindowDisplay barWindow;
    lk::SimPlatform sim = lk::MakeSimPlatform({.statusDisplay = &barWindow});
    lk::VirtualClock& clock = sim.clock;
    lk::EmulatedReader& reader = sim.reader;
    lk::RecordingKeyboard& keyboard = sim.keyboard;
    lk::SimDesktop& desktop = sim.desktop;
    lk::ScriptedToolkit& toolkit = sim.toolkit;
    const lk::UsLayout layout{};
    const lk::ScopedPlatform installed{sim.Parts()};
};

TEST_F(Soak, TicksThroughEveryScenePreservingMemoryAndClosingEveryHandle) {
    desktop.AddWindow({"Notepad - notes.txt", "Notepad", ""});
    // The recorders keep only the recent past, as a long-running program would have them do.
    constexpr std::size_t kKept = 512;
    reader.SetCallCapacity(kKept);
    keyboard.SetCapacity(kKept);
    CLarkspurDlg dlg;
    theApp.m_pMainWnd = &dlg;
    // Peak of the blocks held over the ticks just after the warm-up and over the last ticks: the
    // recorders' contents vary with the scenes, so single samples would be noisy.
    std::int64_t earlyPeak = 0;
    std::int64_t latePeak = 0;
    int failures = 0;
    toolkit.script = {[&](lk::IDialogEvents&) {
        std::uint64_t nextEvent = 0;
        for (int tick = 0; tick < kTicks && failures < 10; ++tick) {
            const Scene scene = kScenes[tick % std::size(kScenes)];
            Arrange(scene, tick);
            dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);

            const char* typed = Typed(scene);
            const std::string typedNow =
                lk::TypedText(keyboard.EventsSince(nextEvent, nextEvent), layout);
            if (reader.IsOpen() || (typed != nullptr && typedNow != typed) ||
                reader.Calls().size() > kKept || keyboard.Events().size() > kKept) {
                ADD_FAILURE() << "tick " << tick << " scene " << static_cast<int>(scene)
                              << (reader.IsOpen() ? ": a handle stayed open" : "") << " typed "
                              << typedNow;
                ++failures;
            }
            // The virtual clock is the tests' own and keeps every sleep.
            clock.ClearSleeps();
            const std::int64_t live = g_liveAllocations.load();
            if (tick >= kWarmUpTicks && tick < 2 * kWarmUpTicks) {
                earlyPeak = std::max(earlyPeak, live);
            }
            if (tick >= kTicks - kWarmUpTicks) {
                latePeak = std::max(latePeak, live);
            }
        }
    }};
    toolkit.script.push_back(lk::ScriptedToolkit::Command(IDCANCEL));
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;

    EXPECT_EQ(failures, 0);
    // A block kept per tick would show as tens of thousands.
    EXPECT_LE(latePeak - earlyPeak, 64)
        << "blocks held: " << earlyPeak << " early, " << latePeak << " late";
}

}  // namespace
