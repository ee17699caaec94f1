// The executor on compiled scripts and on raw action lists that no script compiles to, on the
// simulated desktop. Work per input is bounded by a budget of events and sleeps; a walk that
// spins without sending, sleeping or searching shows up as a time-out. Properties: every event is
// an extended-key event with no extra information, CTRL, ALT and SHIFT are up once the engine is
// gone, Run gives up only with targeting on, and a run that finds no window types nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/keystroke_engine.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_platform.h"
#include "platform/keyboard.h"
#include "platform/keys/us_layout.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/virtual_clock.h"
#include "platform/window_services.h"

// The executor's tests reach raw action lists the same way.
class KeystrokeEngineTestAccess {
public:
    static void SetActions(CKeystrokeEngine& engine, ActionList actions) {
        engine.m_actions = std::move(actions);
    }
};

namespace {

// Every kind of walk shows itself within a few hundred steps; a larger budget only repeats it.
constexpr std::size_t kEventBudget = 200;
constexpr std::size_t kSleepBudget = 200;
constexpr std::size_t kSearchBudget = 100;

struct OutOfBudget {};

// Tracks which keys are down and checks every event as it comes, instead of keeping them.
class CheckingKeyboard final : public lk::IKeyboard {
public:
    void keybd_event(lk::BYTE vk, lk::BYTE, lk::DWORD flags, lk::DWORD_PTR extraInfo) override {
        FUZZ_CHECK((flags & KEYEVENTF_EXTENDEDKEY) != 0);
        FUZZ_CHECK((flags & ~(KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP)) == 0);
        FUZZ_CHECK(extraInfo == 0);
        down_[vk] = (flags & KEYEVENTF_KEYUP) == 0;
        if (++events_ > kEventBudget) {
            throw OutOfBudget{};
        }
    }
    lk::SHORT GetKeyState(int vk) override {
        return static_cast<lk::SHORT>(vk >= 0 && vk < 256 && down_[vk] ? 0x8000 : 0);
    }
    lk::SHORT VkKeyScanA(char ch) override { return layout_.VkKeyScanA(ch); }
    lk::UINT MapVirtualKeyA(lk::UINT code, lk::UINT mapType) override {
        return layout_.MapVirtualKeyA(code, mapType);
    }
    bool TypeCharacter(char32_t) override {
        if (++events_ > kEventBudget) {
            throw OutOfBudget{};
        }
        return true;
    }

    void ResetBudget() { events_ = 0; }
    bool IsDown(lk::BYTE vk) const { return down_[vk]; }
    std::size_t Events() const { return events_; }

private:
    const lk::UsLayout layout_{};
    std::array<bool, 256> down_{};
    std::size_t events_ = 0;
};

class BudgetClock final : public lk::IClock {
public:
    void Sleep(lk::DWORD milliseconds) override {
        nowMs_ += milliseconds;
        if (++sleeps_ > kSleepBudget) {
            throw OutOfBudget{};
        }
    }
    std::uint64_t NowMs() override { return nowMs_; }
    void Reset() { sleeps_ = 0; }

private:
    std::uint64_t nowMs_ = 0;
    std::size_t sleeps_ = 0;
};

// Counts window searches: with targeting on, a pass that sends and sleeps nothing still checks
// the windows, and such a pass is played as often as its count says.
class BudgetDesktop final : public lk::IWindowServices {
public:
    explicit BudgetDesktop(lk::SimDesktop& inner) : inner_(inner) {}

    lk::HWND GetForegroundWindow() override { return inner_.GetForegroundWindow(); }
    lk::BOOL SetForegroundWindow(lk::HWND window) override {
        return inner_.SetForegroundWindow(window);
    }
    lk::BOOL EnumWindows(lk::WNDENUMPROC callback, lk::LPARAM parameter) override {
        if (++searches_ > kSearchBudget) {
            throw OutOfBudget{};
        }
        return inner_.EnumWindows(callback, parameter);
    }
    lk::BOOL EnumChildWindows(lk::HWND parent, lk::WNDENUMPROC callback,
                              lk::LPARAM parameter) override {
        return inner_.EnumChildWindows(parent, callback, parameter);
    }
    int GetWindowTextA(lk::HWND window, char* buffer, int maxCount) override {
        return inner_.GetWindowTextA(window, buffer, maxCount);
    }
    int GetClassNameA(lk::HWND window, char* buffer, int maxCount) override {
        return inner_.GetClassNameA(window, buffer, maxCount);
    }
    lk::LRESULT SendMessageTimeoutA(lk::HWND window, lk::UINT message, lk::WPARAM wParam,
                                    lk::LPARAM lParam, lk::UINT flags, lk::UINT timeoutMs,
                                    lk::DWORD_PTR* result) override {
        return inner_.SendMessageTimeoutA(window, message, wParam, lParam, flags, timeoutMs,
                                          result);
    }
    lk::DWORD CharLowerBuffA(char* text, lk::DWORD length) override {
        return inner_.CharLowerBuffA(text, length);
    }

private:
    lk::SimDesktop& inner_;
    std::size_t searches_ = 0;
};

struct TypingSetup {
    BudgetClock clock;
    CheckingKeyboard keyboard;
    lk::SimDesktop desktop{clock};
    BudgetDesktop budgetDesktop{desktop};
    lk::HWND notepad = desktop.AddWindow({"Notepad - notes.txt", "Notepad", ""});
    lk::HWND browser = desktop.AddWindow({"Browser", "Chrome", ""});
    lk::ScopedPlatform installed{[this] {
        lk::Platform parts = fuzz::SimPartsBeside();
        parts.clock = &clock;
        parts.keyboard = &keyboard;
        parts.windowServices = &budgetDesktop;
        return parts;
    }()};
};

// Mostly meaningful codes, so the walk gets deep, with any 32-bit value now and then.
std::int32_t Code(fuzz::FuzzInput& input, std::int32_t meaningful) {
    const std::uint8_t pick = input.Byte();
    if (pick == 0xFF) {
        return static_cast<std::int32_t>(input.Word());
    }
    return pick % meaningful;
}

ActionList RawActions(fuzz::FuzzInput& input) {
    ActionList actions;
    while (!input.Empty()) {
        KeyAction action;
        action.vk = input.Byte();
        action.scan = input.Byte();
        action.press = Code(input, PRESS_TAP + 2);
        action.op = Code(input, OP_TYPE_CHARACTER + 2);
        const std::uint8_t arg = input.Byte();
        action.arg = arg >= 0xF0 ? static_cast<std::int32_t>(input.Word()) : arg - 8;
        actions.push_back(action);
    }
    return actions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built afresh for every input: the desktop keeps a record of every activation.
    TypingSetup platform;
    platform.desktop.SetForeground(platform.notepad);

    fuzz::FuzzInput input(data, size);
    const std::uint8_t settings = input.Byte();
    const bool raw = (settings & 0x01U) != 0;
    const bool targeting = (settings & 0x02U) != 0;
    const bool keyDelay = (settings & 0x04U) != 0;
    const bool wait = (settings & 0x08U) != 0;
    const bool browserInFront = (settings & 0x10U) != 0;
    const char* const titles[] = {"Notepad", "Spreadsheet", "", nullptr};
    const char* title = titles[(settings >> 5U) & 0x03U];
    if (browserInFront) {
        platform.desktop.SetForeground(platform.browser);
    }

    const std::string script = raw ? std::string() : input.Rest();
    bool finished = false;
    bool result = false;
    std::size_t eventsOfRun = 0;
    try {
        CKeystrokeEngine engine(script);
        if (raw) {
            KeystrokeEngineTestAccess::SetActions(engine, RawActions(input));
        }
        engine.SetTargetWindow(targeting);
        engine.SetKeyDelay(keyDelay, 3);
        engine.SetWindowTitle(title);
        engine.SetWaitForWindow(wait, 0);
        try {
            result = engine.Run();
            finished = true;
        } catch (const OutOfBudget&) {
        }
        eventsOfRun = platform.keyboard.Events();
        platform.keyboard.ResetBudget();
        platform.clock.Reset();
        // The engine's teardown follows here and must leave the modifiers up.
    } catch (const OutOfBudget&) {
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(!platform.keyboard.IsDown(VK_CONTROL));
    FUZZ_CHECK(!platform.keyboard.IsDown(VK_MENU));
    FUZZ_CHECK(!platform.keyboard.IsDown(VK_SHIFT));
    if (finished && !targeting) {
        FUZZ_CHECK(result);
    }
    const bool noWindowMatches = title == titles[1];
    if (targeting && noWindowMatches) {
        FUZZ_CHECK(finished && !result && eventsOfRun == 0);
    }
    return 0;
}
