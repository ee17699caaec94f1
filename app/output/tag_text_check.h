#pragma once
// The one check every text from a tag passes before it is typed. A tag's text is outside input
// typed into the user's application, so a character that acts instead of showing (a control that
// becomes Enter or Tab, a line separator, a direction override or an invisible format character
// that hides what the user sees) refuses the whole text, as does a text longer than the user
// allows. Nothing of a refused text is typed.

#include <cstddef>
#include <string>
#include <string_view>

namespace lk {

// Why `text` (UTF-8) may not be typed, naming the first bad character as U+XXXX with its 1-based
// character position; empty when it may. `what` names the text in the message ("text", "URI").
std::string TagTextFault(std::string_view text, std::size_t maxLength, std::string_view what);

}  // namespace lk
