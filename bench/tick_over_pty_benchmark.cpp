// A tagged tick of the poll cycle over the real serial driver: the module's firmware behind a
// pseudo-terminal, found through a sysfs tree of its own, the ID typed on a recording keyboard
// with the cycle's 10 ms key delay. The cycle's time is its sleeps (the link's fixed pauses, the
// receive routines' 1 ms polls and the key delays) plus everything else; the counters show the
// sleeps, how many sleep calls make them up (each one the system oversleeps a little), and the
// ratio of the whole tick to them.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "app/emulator/fake_port_entry.h"
#include "app/emulator/pty_module.h"
#include "engine/keystroke_engine.h"
#include "platform/platform.h"
#include "platform/serial/serial_reader_driver.h"
#include "platform/sim/reader_firmware.h"
#include "platform/sim/sim_platform.h"
#include "platform/std/steady_clock.h"
#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/reader_connection.h"
#include "reader/tag_inventory.h"

namespace {

// The real clock, adding up every sleep asked of it.
class SleepCountingClock final : public lk::IClock {
public:
    void Sleep(lk::DWORD milliseconds) override {
        sleptMs_ += milliseconds;
        ++sleeps_;
        inner_.Sleep(milliseconds);
    }
    std::uint64_t TakeSleeps() { return std::exchange(sleeps_, 0); }
    std::uint64_t NowMs() override { return inner_.NowMs(); }
    std::uint64_t TakeSleptMs() { return std::exchange(sleptMs_, 0); }

private:
    lk::SteadyClock inner_;
    std::uint64_t sleptMs_ = 0;
    std::uint64_t sleeps_ = 0;
};

// The steps of the bar window's timer handler for a tick that reads a tag, without the window.
bool TaggedTick() {
    if (ConnectReader() != CONNECT_OK) {
        return false;
    }
    const bool tagged = ReadTagId() != 0;
    if (tagged) {
        SendPostReadCommand();
        CKeystrokeEngine engine(g_strTagId + "\r\n", CKeystrokeEngine::LiteralText{});
        engine.SetTargetWindow(false);
        engine.SetKeyDelay(true, 10);
        engine.Run();
    }
    CloseReader();
    return tagged;
}

void BM_TaggedTickOverPty(benchmark::State& state) {
    lk::ReaderFirmware firmware;
    firmware.SetTags(
        {{lk::ReaderFirmware::kIso15693, {0xE0, 0x04, 0x01, 0x50, 0x8A, 0x3C, 0x21, 0x7F}}});
    lk::PtyModule line(firmware);
    char pattern[] = "/tmp/larkspur-tick-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    const lk::FakePortEntry entry{root / "sys", root / "dev", "ttyUSB0"};
    lk::CreateFakePortEntry(entry, lk::ReaderFirmware::kDescription, line.TerminalPath());
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop) {
            line.Pump(1);
        }
    });

    SleepCountingClock clock;
    lk::SerialReaderDriver driver({entry.sysfs, entry.dev});
    lk::SimPlatform sim = lk::MakeSimPlatform({.clock = &clock});
    lk::Platform parts = sim.Parts();
    parts.readerDriver = &driver;
    const lk::ScopedPlatform platform(parts);

    std::uint64_t sleptMs = 0;
    std::uint64_t sleeps = 0;
    double tickMs = 0;
    std::int64_t ticks = 0;
    while (state.KeepRunning()) {
        const auto start = std::chrono::steady_clock::now();
        if (!TaggedTick()) {
            state.SkipWithError("the tick read no tag");
            break;
        }
        tickMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        sleptMs += clock.TakeSleptMs();
        sleeps += clock.TakeSleeps();
        ++ticks;
        sim.keyboard.ClearEvents();
    }
    if (ticks > 0) {
        state.counters["tick_ms"] = tickMs / static_cast<double>(ticks);
        state.counters["sleeps_ms"] = static_cast<double>(sleptMs) / static_cast<double>(ticks);
        state.counters["sleep_calls"] = static_cast<double>(sleeps) / static_cast<double>(ticks);
        state.counters["tick_per_sleeps"] = tickMs / static_cast<double>(sleptMs);
    }
    stop = true;
    pump.join();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_TaggedTickOverPty)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
