// Compile throughput of the keystroke engine, in bytes of script per second, for plain text, for
// text dense with keywords, and for a script of unclosed arguments that a naive compiler would
// take quadratic time on. Each kind runs at several sizes. The time per byte is not flat across
// them: every engine builds a fresh action list of about 37 bytes per byte of plain script, and
// once that list is larger than the C library keeps for reuse (32 MB with glibc, reached by the
// 1 MB scripts) each compile pays the kernel for fresh zeroed pages, which costs about as much as
// the compiling itself. The smaller sizes show what a process that compiles again and again sees.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/keystroke_engine.h"
#include "platform/sim/sim_platform.h"

namespace {

std::string PlainText(std::size_t size) {
    const std::string alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:!?-_'\"()\r\n\t";
    std::mt19937 random(1);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    text.reserve(size);
    while (text.size() < size) {
        text += alphabet[pick(random)];
    }
    return text;
}

std::string KeywordDense(std::size_t size) {
    const char* const pieces[] = {
        "<ENTER>",      "<CTRL>c",        "<CTRL+ALT>1", "<DELAY 10>",    "<REPEAT 3>x<END_REPEAT>",
        "<SHIFT_LOCK>", "<SHIFT_UNLOCK>", "<F5>",        "<CAPSLOCK_ON>", "<ENTER extra text>",
        "<NUMPAD7>",    "<ALT+SHIFT>q",   "<enter>",     "<TAB>",         "<PAGEDOWN>",
    };
    std::mt19937 random(2);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::string text;
    text.reserve(size + 32);
    while (text.size() < size) {
        text += pieces[pick(random)];
    }
    text.resize(size);
    return text;
}

std::string UnclosedArguments(std::size_t size) {
    std::string text;
    text.reserve(size + 8);
    while (text.size() < size) {
        text += "<ENTER ";
    }
    text.resize(size);
    return text;
}

// The compiler asks the keyboard layout for every character, as it would on the desktop.
class Keyboard {
public:
    // The engine's teardown sends three key-ups each time; they are dropped between batches.
    void Clear() { sim_.keyboard.ClearEvents(); }

private:
    lk::SimPlatform sim_ = lk::MakeSimPlatform();
    const lk::ScopedPlatform platform_{sim_.Parts()};
};

void RunCompile(benchmark::State& state, const std::string& script) {
    Keyboard keyboard;
    std::size_t actions = 0;
    while (state.KeepRunning()) {
        const CKeystrokeEngine engine(script);
        actions = engine.Actions().size();
        benchmark::DoNotOptimize(engine.Actions().data());
    }
    keyboard.Clear();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
    state.counters["actions"] = static_cast<double>(actions);
}

void BM_CompilePlainText(benchmark::State& state) {
    RunCompile(state, PlainText(static_cast<std::size_t>(state.range(0))));
}

void BM_CompileKeywordDense(benchmark::State& state) {
    RunCompile(state, KeywordDense(static_cast<std::size_t>(state.range(0))));
}

void BM_CompileUnclosedArguments(benchmark::State& state) {
    RunCompile(state, UnclosedArguments(static_cast<std::size_t>(state.range(0))));
}

void BM_CompileLiteralText(benchmark::State& state) {
    const std::string text = KeywordDense(static_cast<std::size_t>(state.range(0)));
    Keyboard keyboard;
    while (state.KeepRunning()) {
        const CKeystrokeEngine engine(text, CKeystrokeEngine::LiteralText{});
        benchmark::DoNotOptimize(engine.Actions().data());
    }
    keyboard.Clear();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

constexpr std::int64_t k64K = 64 << 10;
constexpr std::int64_t k256K = 256 << 10;
constexpr std::int64_t k1M = 1 << 20;

BENCHMARK(BM_CompilePlainText)->Arg(k64K)->Arg(k256K)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileKeywordDense)->Arg(k64K)->Arg(k256K)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileUnclosedArguments)
    ->Arg(k64K)
    ->Arg(k256K)
    ->Arg(k1M)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileLiteralText)->Arg(k1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
