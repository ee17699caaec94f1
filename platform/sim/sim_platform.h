#pragma once
// The simulated desktop as one platform: a keyboard that records what is typed on the US layout,
// a scripted desktop, an emulated reader module, a status display and notices that record, and a
// scripted dialog toolkit, all on one clock. Tests drive the parts through the members; a program
// that shows the real bar window (the cost benchmarks) brings its own clock, bar window and
// toolkit.

#include "platform/keys/us_layout.h"
#include "platform/platform.h"
#include "platform/sim/emulated_reader.h"
#include "platform/sim/reader_firmware.h"
#include "platform/sim/recording_keyboard.h"
#include "platform/sim/recording_notices.h"
#include "platform/sim/recording_status_display.h"
#include "platform/sim/scripted_toolkit.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_smart_card.h"
#include "platform/sim/virtual_clock.h"

namespace lk {

struct SimPlatformOptions {
    // The clock the parts run on, which must outlive them; null: the platform's own virtual clock.
    IClock* clock = nullptr;
    // Parts the program brings itself, in place of the recording display and the scripted
    // toolkit.
    IStatusDisplay* statusDisplay = nullptr;
    IDialogToolkit* dialogToolkit = nullptr;
};

class SimPlatform {
public:
    explicit SimPlatform(const SimPlatformOptions& options = {});
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    // Every part, as installed: the platform's own, or those the options named. A caller may
    // still swap a part, a keyboard that wraps this one for instance, before installing.
    Platform Parts();

    VirtualClock clock;
    RecordingKeyboard keyboard;
    SimDesktop desktop;
    EmulatedReader reader;
    ReaderFirmware& firmware;
    RecordingStatusDisplay display;
    ScriptedToolkit toolkit;
    // No service at start: a program that may use PC/SC readers finds none.
    SimSmartCard smartCard;
    RecordingNotices notices;

private:
    IClock& partsClock_;
    IStatusDisplay& statusDisplay_;
    IDialogToolkit& dialogToolkit_;
};

// The factory of the simulated platform: one call gives every part.
SimPlatform MakeSimPlatform(const SimPlatformOptions& options = {});

}  // namespace lk
