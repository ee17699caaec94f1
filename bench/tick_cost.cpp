// The cost of one poll cycle on the real clock, against its floor: the same cycle on the virtual
// clock, which takes exactly the sleeps the cycle asks for and the emulated module's byte time.
// Three scenes: a tag at the module, the module with no tag, no module at all. Beside each ratio
// stands the ratio of the same sleeps replayed alone on the real clock, which shows what this
// machine's scheduler adds however the cycle is written.
//   tick_cost [ticks per scene, default 10]
// The bar window is real (Qt; offscreen when there is no display), so its paints are measured.

#include <QApplication>
#include <QTimer>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/bar_window_display.h"
#include "app/larkspur_app.h"
#include "app/larkspur_dlg.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "platform/sim/sim_platform.h"
#include "platform/std/steady_clock.h"

namespace {

using Seconds = std::chrono::duration<double>;

enum class Scene { Tagged, NoTag, NoReader };

struct SceneInfo {
    Scene scene;
    const char* name;
};

constexpr SceneInfo kScenes[] = {
    {Scene::Tagged, "tagged"},
    {Scene::NoTag, "no tag"},
    {Scene::NoReader, "no reader"},
};

// Everything one cycle reaches, on the given clock, with the program's bar window and toolkit.
class Rig {
public:
    Rig(lk::IClock& clock, Scene scene, lk::BarWindowDisplay& barWindow,
        lk::IDialogToolkit& toolkit)
        : sim_(lk::MakeSimPlatform(
              {.clock = &clock, .statusDisplay = &barWindow, .dialogToolkit = &toolkit})) {
        sim_.firmware.SetAttached(scene != Scene::NoReader);
        if (scene == Scene::Tagged) {
            sim_.firmware.SetTags({{lk::ReaderFirmware::kIso15693,
                                    {0xE0, 0x04, 0x01, 0x50, 0x8A, 0x3C, 0x21, 0x7F}}});
        }
    }

    // Runs one cycle; the recorders are emptied behind it so that a long run does not grow.
    void Tick(CLarkspurDlg& dlg) {
        dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
        sim_.reader.ClearCalls();
        sim_.keyboard.ClearEvents();
    }

private:
    lk::SimPlatform sim_;
    const lk::ScopedPlatform installed_{sim_.Parts()};
};

struct Figures {
    double floorMs = 0;
    double tickMs = 0;
    double replayRatio = 0;
};

Figures Measure(CLarkspurDlg& dlg, Scene scene, int ticks, lk::BarWindowDisplay& barWindow,
                lk::IDialogToolkit& toolkit) {
    Figures figures;
    std::vector<lk::DWORD> sleeps;
    {
        lk::VirtualClock clock;
        Rig rig(clock, scene, barWindow, toolkit);
        rig.Tick(dlg);  // the first cycle shows the scene's text; later ones show the same
        clock.ClearSleeps();
        const std::uint64_t start = clock.NowMs();
        rig.Tick(dlg);
        figures.floorMs = static_cast<double>(clock.NowMs() - start);
        for (const lk::VirtualClock::SleepRecord& sleep : clock.Sleeps()) {
            sleeps.push_back(sleep.milliseconds);
        }
    }

    lk::SteadyClock clock;
    {
        Rig rig(clock, scene, barWindow, toolkit);
        rig.Tick(dlg);
        const auto start = std::chrono::steady_clock::now();
        for (int tick = 0; tick < ticks; ++tick) {
            rig.Tick(dlg);
        }
        figures.tickMs = Seconds(std::chrono::steady_clock::now() - start).count() * 1000 / ticks;
    }

    double asked = 0;
    for (const lk::DWORD sleep : sleeps) {
        asked += sleep;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 0; tick < ticks; ++tick) {
        for (const lk::DWORD sleep : sleeps) {
            clock.Sleep(sleep);
        }
    }
    const double replayedMs = Seconds(std::chrono::steady_clock::now() - start).count() * 1000;
    figures.replayRatio = asked > 0 ? replayedMs / ticks / asked : 0;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    int ticks = 10;
    if (argc > 1) {
        const std::string_view given = argv[1];
        const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), ticks);
        if (error != std::errc{} || end != given.data() + given.size() || ticks < 1) {
            std::fprintf(stderr, "usage: tick_cost [ticks, a whole number from 1]\n");
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    lk::QtDialogToolkit toolkit;
    lk::BarWindowDisplay barWindow;
    // The platform the modal loop runs on; each measurement installs its own over it.
    lk::SteadyClock clock;
    lk::SimPlatform sim = lk::MakeSimPlatform(
        {.clock = &clock, .statusDisplay = &barWindow, .dialogToolkit = &toolkit});
    const lk::ScopedPlatform platform(sim.Parts());

    CLarkspurDlg dlg;
    theApp.m_pMainWnd = &dlg;
    QTimer::singleShot(0, [&] {
        std::printf("%-10s %10s %10s %12s %16s\n", "scene", "floor ms", "tick ms", "tick/floor",
                    "replayed sleeps");
        for (const SceneInfo& info : kScenes) {
            const Figures figures = Measure(dlg, info.scene, ticks, barWindow, toolkit);
            // Without a module the cycle sleeps not at all: it has no floor to compare with.
            if (figures.floorMs > 0) {
                std::printf("%-10s %10.2f %10.3f %12.4f %16.4f\n", info.name, figures.floorMs,
                            figures.tickMs, figures.tickMs / figures.floorMs, figures.replayRatio);
            } else {
                std::printf("%-10s %10.2f %10.3f %12s %16s\n", info.name, figures.floorMs,
                            figures.tickMs, "-", "-");
            }
            std::fflush(stdout);
        }
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    return 0;
}
