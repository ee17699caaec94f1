// What typing a character in another layout group costs on KWin: the switch there and back
// through its keyboard layouts on the session bus (org.kde.keyboard, the calls the fake-input
// route makes around each such character), next to the judgement of an ID against every group
// of a us,ru keymap that comes before any key. The switch needs KWin on the session bus with
// two layouts at least; without, that benchmark says so and is skipped.

#include <benchmark/benchmark.h>
#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/keycode/layout_groups.h"
#include "platform/xkb/xkb_keymap.h"

namespace {

struct BusDeleter {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};

std::optional<std::uint32_t> Call(sd_bus* bus, const char* method, std::optional<unsigned> index) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int result =
        index ? sd_bus_call_method(bus, "org.kde.keyboard", "/Layouts", "org.kde.KeyboardLayouts",
                                   method, &error, &reply, "u", *index)
              : sd_bus_call_method(bus, "org.kde.keyboard", "/Layouts", "org.kde.KeyboardLayouts",
                                   method, &error, &reply, "");
    std::uint32_t value = 0;
    const bool answered = result >= 0 && (index || sd_bus_message_read(reply, "u", &value) > 0);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return answered ? std::optional<std::uint32_t>(value) : std::nullopt;
}

void BM_KWinSwitchThereAndBack(benchmark::State& state) {
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0) {
        state.SkipWithError("no session bus");
        return;
    }
    const std::unique_ptr<sd_bus, BusDeleter> bus(opened);
    const std::optional<std::uint32_t> active = Call(bus.get(), "getLayout", std::nullopt);
    if (!active) {
        state.SkipWithError("no KWin keyboard layouts (org.kde.keyboard) on the session bus");
        return;
    }
    const unsigned other = *active == 0 ? 1 : 0;
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(Call(bus.get(), "setLayout", other));
        benchmark::DoNotOptimize(Call(bus.get(), "setLayout", *active));
    }
}
BENCHMARK(BM_KWinSwitchThereAndBack)->Unit(benchmark::kMicrosecond);

void BM_JudgeAnIdAgainstEveryGroup(benchmark::State& state) {
    lk::XkbLayoutNames names;
    names.layout = "us,ru";
    const lk::XkbKeymapPtr keymap = lk::CompileKeymap(names);
    const lk::LayoutGroups groups(keymap.get());
    const std::u32string id = U"E00401508A3C217F";
    while (state.KeepRunning()) {
        for (const char32_t character : id) {
            benchmark::DoNotOptimize(groups.GroupFor(character, 1U, true));
        }
    }
}
BENCHMARK(BM_JudgeAnIdAgainstEveryGroup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
