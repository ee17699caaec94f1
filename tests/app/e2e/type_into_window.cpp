// Types a keystroke script with the program's engine through the real X11 backends, the way a
// script with window targeting runs: the target is found by title or class, brought to the
// foreground, and typed into while it stays there. Prints "typed in <ms> ms" and ends with 0
// when Run succeeds, 1 when it gives up.
// Usage: type_into_window [--title TEXT] [--class NAME] [--delay MS] [--literal] <script>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/keystroke_engine.h"
#include "platform/std/steady_clock.h"
#include "platform/x11/x11_window_services.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/xtest_keyboard.h"

int main(int argc, char** argv) {
    std::string title;
    std::string className;
    int delayMs = 0;
    bool literal = false;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--title" && i + 1 < argc) {
            title = argv[++i];
        } else if (argument == "--class" && i + 1 < argc) {
            className = argv[++i];
        } else if (argument == "--delay" && i + 1 < argc) {
            delayMs = std::atoi(argv[++i]);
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
    auto connection = lk::XConnection::Open();
    if (connection == nullptr) {
        std::fprintf(stderr, "type_into_window: cannot open the display\n");
        return 2;
    }
    auto keyboard = lk::XTestKeyboard::Create(*connection);
    if (keyboard == nullptr) {
        std::fprintf(stderr, "type_into_window: no XTest\n");
        return 2;
    }
    lk::X11WindowServices windows(*connection);
    lk::SteadyClock clock;
    const lk::ScopedKeyboard keyboardSlot(*keyboard);
    const lk::ScopedWindowServices windowSlot(windows);
    const lk::ScopedClock clockSlot(clock);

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
