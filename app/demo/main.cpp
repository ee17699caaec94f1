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
#include "platform/sim/emulated_reader.h"
#include "platform/sim/recording_keyboard.h"
#include "platform/sim/sim_desktop.h"
#include "platform/std/steady_clock.h"

int main() {
    lk::SteadyClock clock;
    lk::EmulatedReader reader(clock);
    const lk::UsLayout layout{};
    lk::RecordingKeyboard keyboard(layout, clock);
    lk::SimDesktop desktop;
    lk::QtDialogToolkit toolkit;
    BarWindowDisplay barWindow;

    // The demonstration runs for as long as the user likes; its recorders keep the recent past.
    constexpr std::size_t kKeptRecords = 4096;
    reader.SetCallCapacity(kKeptRecords);
    keyboard.SetCapacity(kKeptRecords);

    const lk::ScopedClock clockSlot(clock);
    const lk::ScopedReaderDriver readerSlot(reader);
    const lk::ScopedKeyboard keyboardSlot(keyboard);
    const lk::ScopedWindowServices windowSlot(desktop);
    const lk::ScopedDialogToolkit toolkitSlot(toolkit);
    const lk::ScopedStatusDisplay displaySlot(barWindow);

    std::cout << "larkspur-demo: an emulated reader module stands in for the hardware; keystrokes "
                 "go to a recording keyboard and are printed here. Close the bar window with its "
                 "\"X\" button or Escape."
              << std::endl;
    lk::DemoNarrator narrator(keyboard, layout, std::cout);
    narrator.Start();
    lk::DemoScenario scenario(reader.Firmware(), std::cout);
    scenario.Start();
    return AfxWinMain();
}
