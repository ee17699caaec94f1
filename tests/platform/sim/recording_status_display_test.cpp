/*
 * Checks that texts and repaints sent through the free functions reach the simulated display in
 * the order they were made.
 */
#include "platform/sim/recording_status_display.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_platform.h"

namespace {

using lk::StatusEntry;

TEST(RecordingStatusDisplay, RecordsTextsAndRepaintsInOneOrderedList) {
    lk::SimPlatform sim = lk::MakeSimPlatform();
    const lk::RecordingStatusDisplay& display = sim.display;
    // The text shown at the start is no entry: the list below begins with the first text sent.
    EXPECT_EQ(display.CurrentText(), "--- NO DATA ---");
    // The free functions reach this display while the scope lasts.
    const lk::ScopedPlatform use(sim.Parts());
    lk::ShowStatusText("TQ9 not found");
    lk::RepaintStatusNow();
    lk::ShowStatusText("----");
    const std::vector<StatusEntry> expected = {StatusEntry::Text("TQ9 not found"),
                                               StatusEntry::Repaint(), StatusEntry::Text("----")};
    EXPECT_EQ(display.Entries(), expected);
    EXPECT_EQ(display.CurrentText(), "----");
}

}  // namespace
