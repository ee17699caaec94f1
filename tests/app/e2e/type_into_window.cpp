// Types a keystroke script with the program's engine on the real Linux platform, the way a
// script with window targeting runs: the target is found by title or class, brought to the
// foreground, and typed into while it stays there. Prints "typed in <ms> ms" and ends with 0
// when Run succeeds, 1 when it gives up.
// Usage: type_into_window [--title TEXT] [--class NAME] [--delay MS] [--literal] <script>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "engine/keystroke_engine.h"
#include "platform/linux/linux_platform.h"
#include "platform/sim/recording_status_display.h"
#include "platform/sim/scripted_toolkit.h"

namespace {

// What the platform tells, on standard error with the tool's own messages; the route it takes is
// the run's business, not the tool's.
class StandardErrorNotices final : public lk::INotices {
public:
    void Report(const lk::Notice& notice) override {
        if (notice.kind != lk::NoticeKind::kRouteChosen && !notice.text.empty()) {
            std::fprintf(stderr, "type_into_window: %s\n", notice.text.c_str());
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string title;
    std::string className;
    int delayMs = 0;
    bool literal = false;
    std::string script;
    const auto readDelay = [&delayMs](const std::string& text) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), delayMs);
        return error == std::errc{} && end == text.data() + text.size() && delayMs >= 0;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--title" && i + 1 < argc) {
            title = argv[++i];
        } else if (argument == "--class" && i + 1 < argc) {
            className = argv[++i];
        } else if (argument == "--delay" && i + 1 < argc && readDelay(argv[i + 1])) {
            ++i;
        } else if (argument == "--literal") {
            literal = true;
        } else if (i == argc - 1) {
            script = argument;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--title T] [--class C] [--delay MS] [--literal] "
                         "<script>\n",
                         argv[0]);
            return 2;
        }
    }
    StandardErrorNotices notices;
    std::unique_ptr<lk::LinuxPlatform> desktop;
    try {
        desktop = lk::MakeLinuxPlatform({}, notices);
    } catch (const lk::PlatformError& error) {
        std::fprintf(stderr, "type_into_window: %s\n", error.what());
        return 2;
    }
    // Neither a status display nor dialogs are used: the recording and scripted ones stand in.
    lk::RecordingStatusDisplay display;
    lk::ScriptedToolkit toolkit;
    const lk::ScopedPlatform platform(desktop->Parts(display, toolkit));

    const auto start = std::chrono::steady_clock::now();
    bool typed = false;
    {
        auto engine =
            literal ? std::make_unique<CKeystrokeEngine>(script, CKeystrokeEngine::LiteralText{})
                    : std::make_unique<CKeystrokeEngine>(script);
        const bool targeted = !title.empty() || !className.empty();
        engine->SetTargetWindow(targeted);
        engine->SetWindowTitle(title.empty() ? nullptr : title.c_str());
        engine->SetWindowClass(className.empty() ? nullptr : className.c_str());
        engine->SetExactTitle(false);
        engine->SetCaseSensitive(false);
        engine->SetWaitForWindow(targeted, 2);
        engine->SetKeyDelay(delayMs > 0, delayMs);
        typed = engine->Run();
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("typed in %.3f ms\n", static_cast<double>(elapsed.count()) / 1000.0);
    return typed ? 0 : 1;
}
