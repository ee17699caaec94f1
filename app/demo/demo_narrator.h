#pragma once
// Prints what the demonstration's bar window shows and what the poll cycle types, so the cycle can
// be followed in a terminal while the keystrokes go to a recording keyboard.

#include <QMetaObject>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/keys/us_layout.h"
#include "platform/sim/recording_keyboard.h"

class QLineEdit;

namespace lk {

class DemoNarrator {
public:
    DemoNarrator(const RecordingKeyboard& keyboard, const UsLayout& layout, std::ostream& out);
    ~DemoNarrator();

    DemoNarrator(const DemoNarrator&) = delete;
    DemoNarrator& operator=(const DemoNarrator&) = delete;

    // Starts listening; call before the bar window opens.
    void Start();

private:
    // Runs whenever the event loop has nothing left to do, so after every poll cycle.
    void OnIdle();
    void ShowFieldText(const QString& text);

    const RecordingKeyboard& keyboard_;
    const UsLayout& layout_;
    std::ostream& out_;
    QLineEdit* field_ = nullptr;
    std::uint64_t eventsTold_ = 0;  // sequence number of the first event not yet told
    QMetaObject::Connection idle_;
};

// `text` with CR, LF and other control bytes written as escapes, in double quotes.
std::string Quoted(const std::string& text);

}  // namespace lk
