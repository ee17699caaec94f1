#pragma once
// A bar window stand-in that records every text it is given and every repaint, in order.

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/status_display.h"

namespace lk {

struct StatusEntry {
    enum class Kind { Text, Repaint };

    Kind kind = Kind::Text;
    std::string text;  // empty for a repaint

    static StatusEntry Text(std::string text) { return {Kind::Text, std::move(text)}; }
    static StatusEntry Repaint() { return {Kind::Repaint, {}}; }

    friend bool operator==(const StatusEntry&, const StatusEntry&) = default;
};

// Lets GoogleTest show a failing entry as {Text,"..."} or {Repaint}.
void PrintTo(const StatusEntry& entry, std::ostream* out);

class RecordingStatusDisplay final : public IStatusDisplay {
public:
    explicit RecordingStatusDisplay(std::string initialText = "--- NO DATA ---");

    void ShowText(const std::string& text) override;
    void RepaintNow() override;

    const std::vector<StatusEntry>& Entries() const { return entries_; }
    // The text the window shows now.
    const std::string& CurrentText() const { return currentText_; }
    void ClearEntries() { entries_.clear(); }

private:
    std::string currentText_;
    std::vector<StatusEntry> entries_;
};

}  // namespace lk
