/*
 * Keeps the current text and a log in which texts and repaints share one order, so a test can
 * check how they interleave.
 */
#include "platform/sim/recording_status_display.h"

#include <ostream>

namespace lk {

RecordingStatusDisplay::RecordingStatusDisplay(std::string initialText)
    : currentText_(std::move(initialText)) {}

void RecordingStatusDisplay::ShowText(const std::string& text) {
    // A text equal to the current one is still logged.
    currentText_ = text;
    entries_.push_back(StatusEntry::Text(text));
}

void RecordingStatusDisplay::RepaintNow() {
    entries_.push_back(StatusEntry::Repaint());
}

void PrintTo(const StatusEntry& entry, std::ostream* out) {
    if (entry.kind == StatusEntry::Kind::Repaint) {
        *out << "{Repaint}";
    } else {
        *out << "{Text,\"" << entry.text << "\"}";
    }
}

}  // namespace lk
