#pragma once
// Where the program's notices go. Each program names its destinations: the terminal it was
// started from, and what its user sees without one (a message box, the bar window's tooltip).
// How keystrokes are typed is for the terminal only; everything else matters to a user who
// started the program at login and has no terminal.

#include <functional>
#include <mutex>
#include <string>

#include "platform/notices.h"

namespace lk {

class NoticeRouter final : public INotices {
public:
    // Each may be empty: nothing goes there. Calls come one at a time, from the reporting thread,
    // and must return at once.
    struct Destinations {
        // Every notice with words, as its line.
        std::function<void(const std::string& line)> terminal{};
        // The notices that matter without a terminal, with their line, which is empty for a
        // condition over without words: what shows its beginning may go.
        std::function<void(const Notice& notice, const std::string& line)> user{};
    };

    explicit NoticeRouter(Destinations destinations) : destinations_(std::move(destinations)) {}

    void Report(const Notice& notice) override;

private:
    std::mutex mutex_;
    Destinations destinations_;
};

}  // namespace lk
