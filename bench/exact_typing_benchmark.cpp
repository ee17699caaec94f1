// The cost of typing an ID exactly through the X11 keyboard backend, on a layout that has every
// character (US) and on one that lacks the Latin letters (Russian), where they go on lent
// keycodes: once with the keycodes still lent from the ID before, once with fresh loans after a
// pause long enough for them to be returned. Prints each against the US figure. Needs an X
// display: run it under tests/platform/x11/with_xvfb.sh.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/x11/keycode_lender.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/xtest_keyboard.h"

namespace {

constexpr char32_t kId[] = U"E08451B9D6C2A37F";

struct Desktop {
    std::unique_ptr<lk::XConnection> connection = lk::XConnection::Open();
    std::unique_ptr<lk::XTestKeyboard> keyboard =
        connection ? lk::XTestKeyboard::Create(*connection) : nullptr;
};

Desktop& TheDesktop() {
    static Desktop desktop;
    return desktop;
}

void TypeId(lk::XTestKeyboard& keyboard) {
    for (const char32_t character : std::u32string(kId)) {
        benchmark::DoNotOptimize(keyboard.TypeCharacter(character));
    }
}

void TypeIdOn(benchmark::State& state, const char* layout, bool freshLoans) {
    Desktop& desktop = TheDesktop();
    if (!desktop.keyboard) {
        state.SkipWithError("no X display with XTest and XKB");
        return;
    }
    if (std::system((std::string("setxkbmap ") + layout).c_str()) != 0) {
        state.SkipWithError("setxkbmap failed");
        return;
    }
    TypeId(*desktop.keyboard);
    while (state.KeepRunning()) {
        if (freshLoans) {
            state.PauseTiming();
            std::this_thread::sleep_for(lk::KeycodeLender::kIdleBeforeReturn * 2);
            state.ResumeTiming();
        }
        TypeId(*desktop.keyboard);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kId) - 1));
}

void BM_IdOnUs(benchmark::State& state) {
    TypeIdOn(state, "us", false);
}
void BM_IdOnRussianKeycodesLent(benchmark::State& state) {
    TypeIdOn(state, "ru", false);
}
void BM_IdOnRussianFreshLoans(benchmark::State& state) {
    TypeIdOn(state, "ru", true);
}

BENCHMARK(BM_IdOnUs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdOnRussianKeycodesLent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdOnRussianFreshLoans)->Unit(benchmark::kMicrosecond)->Iterations(20);

// Keeps each benchmark's time per ID for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred) {
                microseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> microseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto us = reporter.microseconds.find("BM_IdOnUs");
    if (us != reporter.microseconds.end() && us->second > 0) {
        for (const auto& [name, time] : reporter.microseconds) {
            if (name != us->first) {
                std::printf("%s / BM_IdOnUs: %.2f\n", name.c_str(), time / us->second);
            }
        }
    }
    std::system("setxkbmap us");
    benchmark::Shutdown();
    return 0;
}
