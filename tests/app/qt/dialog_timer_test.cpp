// The window's timer on Qt: ticks come from the idle message loop, never overlap, and a handler
// that overruns its period is followed by one tick, not by one per period missed.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/afx/dialog.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "platform/sim/sim_platform.h"

namespace lk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DialogControlTemplate kControls[] = {
    {1, kEditClass, "", {0, 0, 40, 10}, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0}};
const DialogTemplate kTemplate = [] {
    DialogTemplate dialogTemplate;
    dialogTemplate.bounds = {0, 0, 40, 10};
    dialogTemplate.controls = kControls;
    return dialogTemplate;
}();

constexpr UINT_PTR kTimerId = 5;
constexpr auto kPeriod = std::chrono::milliseconds(50);
constexpr auto kLongTick = std::chrono::milliseconds(400);

class TickingDialog : public CDialog {
public:
    TickingDialog() : CDialog(kTemplate) {}

    struct Tick {
        Clock::time_point start;
        Clock::time_point end;
    };
    std::vector<Tick> ticks;
    bool overlapped = false;

protected:
    static const MessageMap* ThisMessageMap() {
        static const MessageMapEntry entries[] = {MessageMapEntry::Timer(&TickingDialog::OnTimer)};
        static const MessageMap map{CDialog::ThisMessageMap(), entries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetTimer(kTimerId, static_cast<UINT>(kPeriod.count()));
        return TRUE;
    }

    void OnTimer(UINT_PTR) {
        overlapped = overlapped || inTick_;
        inTick_ = true;
        const Clock::time_point start = Clock::now();
        if (ticks.empty()) {
            std::this_thread::sleep_for(kLongTick);
        }
        ticks.push_back({start, Clock::now()});
        inTick_ = false;
        if (ticks.size() == 4) {
            KillTimer(kTimerId);
            EndDialog(IDOK);
        }
    }

private:
    bool inTick_ = false;
};

TEST(DialogTimer, ALongTickIsFollowedByOneTickNotABurst) {
    QtDialogToolkit toolkit;
    SimPlatform sim = MakeSimPlatform({.dialogToolkit = &toolkit});
    const ScopedPlatform platform(sim.Parts());
    TickingDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.ticks.size(), 4U);
    EXPECT_FALSE(dialog.overlapped);
    // Eight periods passed during the first tick; a burst would deliver the missed ones back to
    // back. The timer keeps its phase, so a tick that a busy machine delivers late is followed by
    // a gap somewhat shorter than a period: half a period tells the two apart.
    for (std::size_t i = 2; i < dialog.ticks.size(); ++i) {
        EXPECT_GE(dialog.ticks[i].start - dialog.ticks[i - 1].start, kPeriod / 2) << "tick " << i;
    }
}

}  // namespace
}  // namespace lk
