// A user at mutter's keyboard, for the end-to-end runs: presses keys through a remote desktop
// session of its own (the route larkspur takes where there is no portal), such as the keys that
// answer the portal's permission dialog. Each argument is one chord of evdev codes joined by
// '+', pressed in order and released in reverse ("15" Tab, "42+15" Shift+Tab, "28" Return).
// Usage: mutter_keys CHORD...

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/remote_desktop/mutter_remote_desktop.h"

namespace {

void Pause() {
    // Time for the window to handle the key, as a person would leave it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace

int main(int argc, char** argv) try {
    auto bus = lk::SessionBus::Open();
    auto session = bus != nullptr ? lk::MutterRemoteDesktop::Start(*bus) : nullptr;
    if (session == nullptr) {
        std::cerr << "mutter_keys: mutter's remote desktop is not on the session bus\n";
        return 1;
    }
    // mutter makes the session's keyboard at its first key and hands it to the focused window
    // already down, so a Shift goes first.
    session->NotifyKey(42, true);
    session->NotifyKey(42, false);
    Pause();
    for (int i = 1; i < argc; ++i) {
        std::vector<unsigned> chord;
        std::istringstream codes(argv[i]);
        for (std::string code; std::getline(codes, code, '+');) {
            chord.push_back(static_cast<unsigned>(std::stoul(code)));
        }
        for (const unsigned code : chord) {
            session->NotifyKey(code, true);
        }
        for (auto code = chord.rbegin(); code != chord.rend(); ++code) {
            session->NotifyKey(*code, false);
        }
        Pause();
    }
    return 0;
} catch (const std::exception& error) {
    std::cerr << "mutter_keys: " << error.what() << "\n";
    return 1;
}
