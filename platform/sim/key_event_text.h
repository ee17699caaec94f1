#pragma once
// Recorded key events made readable: a listing for test failures, and the text that the events
// would have typed.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/keys/key_table.h"
#include "platform/keys/us_layout.h"
#include "platform/sim/recording_keyboard.h"

namespace lk {

// One line per event, such as "  12ms  down SHIFT (vk 0x10, scan 0x2A, ext)" or, for a character
// typed exactly, "  12ms  char U+0041".
std::string DescribeEvents(const std::vector<KeyEvent>& events);

// The bytes that the events type on a US keyboard, following SHIFT, CTRL and caps lock as they go
// down and up; keys pressed while ALT is held type nothing. Enter types "\r", CTRL+Enter "\n".
// A character typed exactly is its Windows-1252 byte whatever is held, '?' when the code page
// lacks it.
std::string TypedText(const std::vector<KeyEvent>& events, const UsLayout& layout,
                      bool capsLockOn = false);

// Lets GoogleTest show a failing event list as the listing above.
void PrintTo(const KeyEvent& event, std::ostream* out);
void PrintTo(const std::vector<KeyEvent>& events, std::ostream* out);

}  // namespace lk
