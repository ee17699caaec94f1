#pragma once
// Installs an emulated reader module, a virtual clock and a recording bar window, and starts each
// test from the reader link's start-up state.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sim/emulated_reader.h"
#include "platform/sim/recording_status_display.h"
#include "platform/sim/virtual_clock.h"

namespace lk {
void PrintTo(const StatusEntry& entry, std::ostream* out);
}  // namespace lk

// A tag under `protocol` whose ID, most significant byte first, is the hex text `id`.
lk::EmulatedTag Tag(lk::BYTE protocol, const std::string& id);

// One line per driver call, e.g. "count", "open Velmor-TQ9", "write 0108000304FF0000",
// "status 19", "read 19/19".
std::string Describe(const lk::DriverCall& call);
// The same, with every run of queue-status and read calls folded into one "receive" line.
std::vector<std::string> Outline(const std::vector<lk::DriverCall>& calls);

// Puts `answer` at the start of g_rxBuffer with the drain's fill behind it.
void LoadAnswer(const std::string& answer);

// Which step a reader cycle ended at.
struct CycleOutcome {
    std::int32_t connect = -1;
    std::int32_t read = -1;  // -1: not reached
};

class ReaderTest : public ::testing::Test {
protected:
    ReaderTest();

    // Opens and probes the module, then forgets the calls, sleeps and texts that took.
    void OpenLink();
    // ConnectReader; on 0 ReadTagId; on 1 SendPostReadCommand; then, after a connection, the
    // close.
    CycleOutcome RunCycle();
    // Lets the module's answers arrive without the logic sleeping.
    void Wait(std::uint64_t milliseconds) { clock.Advance(milliseconds); }
    lk::DWORD Waiting();
    std::vector<lk::DWORD> SleepDurations() const;

    lk::VirtualClock clock;
    lk::EmulatedReader reader{clock};
    lk::ReaderFirmware& firmware = reader.Firmware();
    lk::RecordingStatusDisplay display;

private:
    lk::ScopedClock scopedClock_{clock};
    lk::ScopedReaderDriver scopedReader_{reader};
    lk::ScopedStatusDisplay scopedDisplay_{display};
};
