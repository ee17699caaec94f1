// The sleeps of one poll cycle that types a tag, with no time spent anywhere else: the same tick as
// the end-to-end run's, on the virtual clock, where time moves only by sleeping. Prints
// "sleeps MILLISECONDS COUNT BEFORE": all of them, how many, and the milliseconds slept before the
// post-read command's write, which ends the reader link's part of the tick. The end-to-end run
// divides its measured ticks by these.

#include <cstdio>
#include <string>
#include <vector>

#include "app/bar_window_display.h"
#include "app/larkspur_app.h"
#include "app/larkspur_dlg.h"
#include "platform/sim/sim_platform.h"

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

    lk::BarWindowDisplay barWindow;
    lk::SimPlatform sim = lk::MakeSimPlatform({.statusDisplay = &barWindow});
    sim.firmware.SetTags({lk::EmulatedTag{lk::ReaderFirmware::kIso15693, id}});
    lk::VirtualClock& clock = sim.clock;
    lk::ScriptedToolkit& toolkit = sim.toolkit;
    const lk::ScopedPlatform platform(sim.Parts());

    CLarkspurDlg dlg;
    theApp.m_pMainWnd = &dlg;
    toolkit.script = {
        [&](lk::IDialogEvents& events) {
            clock.ClearSleeps();
            sim.reader.ClearCalls();
            events.OnMessage(WM_TIMER, CLarkspurDlg::kPollTimerId, 0);
        },
        lk::ScriptedToolkit::Command(IDCANCEL),
    };
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;

    // The last write is the post-read command's: after it come its pause and the typing.
    std::uint64_t postReadWriteMs = 0;
    for (const lk::DriverCall& call : sim.reader.Calls()) {
        if (call.op == lk::DriverOp::Write) {
            postReadWriteMs = call.atMs;
        }
    }
    unsigned long long total = 0;
    unsigned long long beforePostRead = 0;
    const std::vector<lk::VirtualClock::SleepRecord> sleeps = clock.Sleeps();
    for (const lk::VirtualClock::SleepRecord& sleep : sleeps) {
        total += sleep.milliseconds;
        if (sleep.startMs < postReadWriteMs) {
            beforePostRead += sleep.milliseconds;
        }
    }
    if (toolkit.texts[1000] != hex + "\r\n") {
        std::fprintf(stderr, "the tick did not capture the tag: the field shows \"%s\"\n",
                     toolkit.texts[1000].c_str());
        return 1;
    }
    std::printf("sleeps %llu %zu %llu\n", total, sleeps.size(), beforePostRead);
    return 0;
}
