// The processor time the program takes while no reader module is attached: the whole bar window
// with its real poll timer on the real clock, for a few minutes, then the share of one processor
// it used. Qt's platform is the one available (offscreen when there is no display).
//   idle_cpu [seconds, default 180]

#include <QTimer>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <system_error>

#include "app/bar_window_display.h"
#include "app/larkspur_app.h"
#include "app/larkspur_dlg.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "platform/sim/sim_platform.h"
#include "platform/std/steady_clock.h"

int main(int argc, char** argv) {
    int seconds = 180;
    if (argc > 1) {
        const std::string_view given = argv[1];
        const auto [end, error] =
            std::from_chars(given.data(), given.data() + given.size(), seconds);
        if (error != std::errc{} || end != given.data() + given.size() || seconds < 1) {
            std::fprintf(stderr, "usage: idle_cpu [seconds, a whole number from 1]\n");
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    lk::SteadyClock clock;
    lk::QtDialogToolkit toolkit;
    lk::BarWindowDisplay barWindow;
    lk::SimPlatform sim = lk::MakeSimPlatform(
        {.clock = &clock, .statusDisplay = &barWindow, .dialogToolkit = &toolkit});
    sim.firmware.SetAttached(false);
    lk::EmulatedReader& reader = sim.reader;
    const lk::ScopedPlatform platform(sim.Parts());

    CLarkspurDlg dlg;
    theApp.m_pMainWnd = &dlg;
    // The first seconds start Qt and show the window; only the steady state is measured.
    constexpr int kSettleMs = 3000;
    std::clock_t cpuAtStart = 0;
    auto wallAtStart = std::chrono::steady_clock::now();
    QTimer::singleShot(kSettleMs, [&] {
        cpuAtStart = std::clock();
        wallAtStart = std::chrono::steady_clock::now();
    });
    QTimer::singleShot(kSettleMs + seconds * 1000, [&] {
        const double cpu = static_cast<double>(std::clock() - cpuAtStart) / CLOCKS_PER_SEC;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtStart).count();
        std::printf(
            "no reader: %.1f s, processor %.3f s, %.4f %% of one processor; driver calls "
            "recorded: %zu\n",
            wall, cpu, 100 * cpu / wall, reader.Calls().size());
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    return 0;
}
