#pragma once
// Installs the simulated platform, whose emulated reader module, virtual clock and recording bar
// window the reader tests drive, and starts each test from the reader link's start-up state.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/driver_call_text.h"
#include "platform/sim/sim_platform.h"

// A tag under `protocol` whose ID, most significant byte first, is the hex text `id`.
lk::EmulatedTag Tag(lk::BYTE protocol, const std::string& id);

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
    // Whether g_rxBuffer holds only the drain's fill from `from` on.
    bool BufferIsFillOnly(std::size_t from = 0) const;
    std::vector<lk::DWORD> SleepDurations() const;

    lk::SimPlatform sim = lk::MakeSimPlatform();
    lk::VirtualClock& clock = sim.clock;
    lk::EmulatedReader& reader = sim.reader;
    lk::ReaderFirmware& firmware = sim.firmware;
    lk::RecordingStatusDisplay& display = sim.display;

private:
    const lk::ScopedPlatform installed_{sim.Parts()};
};
