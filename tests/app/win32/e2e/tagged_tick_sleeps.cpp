// The sleeps of one poll cycle that types a tag, with no time spent anywhere else: the same tick as
// the end-to-end run's, on the virtual clock, where time moves only by sleeping. Prints
// "sleeps MILLISECONDS COUNT"; the end-to-end run divides its measured ticks by this.

#include <cstdio>
#include <string>
#include <vector>

#include "app/bar_window_display.h"
#include "app/larkspur_app.h"
#include "app/larkspur_dlg.h"
#include "platform/sim/emulated_reader.h"
#include "platform/sim/recording_keyboard.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/virtual_clock.h"
#include "tests/app/afx/scripted_toolkit.h"

int main(int argc, char** argv) {
    const std::string hex = argc == 2 ? argv[1] : "";
    if (hex.empty() || hex.size() % 2 != 0) {
        std::fprintf(stderr, "usage: tagged_tick_sleeps TAG-ID-IN-HEX\n");
        return 2;
    }
    std::vector<lk::BYTE> id;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        id.push_back(static_cast<lk::BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }

    lk::VirtualClock clock;
    lk::EmulatedReader reader(clock);
    reader.Firmware().SetTags({lk::EmulatedTag{lk::ReaderFirmware::kIso15693, id}});
    lk::RecordingKeyboard keyboard(lk::UsLayout{}, clock);
    lk::SimDesktop desktop;
    lk::ScriptedToolkit toolkit;
    BarWindowDisplay barWindow;
    const lk::ScopedClock clockSlot(clock);
    const lk::ScopedReaderDriver readerSlot(reader);
    const lk::ScopedKeyboard keyboardSlot(keyboard);
    const lk::ScopedWindowServices windowSlot(desktop);
    const lk::ScopedDialogToolkit toolkitSlot(toolkit);
    const lk::ScopedStatusDisplay displaySlot(barWindow);

    CLarkspurDlg dlg;
    theApp.m_pMainWnd = &dlg;
    toolkit.script = {
        [&](lk::IDialogEvents& events) {
            clock.ClearSleeps();
            events.OnMessage(WM_TIMER, CLarkspurDlg::kPollTimerId, 0);
        },
        lk::ScriptedToolkit::Command(IDCANCEL),
    };
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;

    unsigned long long total = 0;
    const std::vector<lk::VirtualClock::SleepRecord> sleeps = clock.Sleeps();
    for (const lk::VirtualClock::SleepRecord& sleep : sleeps) {
        total += sleep.milliseconds;
    }
    if (toolkit.texts[1000] != hex + "\r\n") {
        std::fprintf(stderr, "the tick did not capture the tag: the field shows \"%s\"\n",
                     toolkit.texts[1000].c_str());
        return 1;
    }
    std::printf("sleeps %llu %zu\n", total, sleeps.size());
    return 0;
}
