// The demonstration: the whole application on an emulated reader module. The bar window is real;
// the keystrokes go to a recording keyboard and are printed, with every text the bar window shows.

#include <iostream>

#include "app/afx/win_app.h"
#include "app/bar_window_display.h"
#include "app/demo/demo_narrator.h"
#include "app/demo/demo_scenario.h"
#include "app/larkspur_app.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "platform/keys/us_layout.h"
#include "platform/sim/sim_platform.h"
#include "platform/std/steady_clock.h"

int main() {
    lk::SteadyClock clock;
    lk::QtDialogToolkit toolkit;
    BarWindowDisplay barWindow;
    lk::SimPlatform sim = lk::MakeSimPlatform(
        {.clock = &clock, .statusDisplay = &barWindow, .dialogToolkit = &toolkit});
    const lk::ScopedPlatform platform(sim.Parts());

    std::cout << "larkspur-demo: an emulated reader module stands in for the hardware; keystrokes "
                 "go to a recording keyboard and are printed here. Close the bar window with its "
                 "\"X\" button or Escape."
              << std::endl;
    const lk::UsLayout layout{};
    lk::DemoNarrator narrator(sim.keyboard, layout, std::cout);
    narrator.Start();
    lk::DemoScenario scenario(sim.firmware, std::cout);
    scenario.Start();
    return AfxWinMain();
}
