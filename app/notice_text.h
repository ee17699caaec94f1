#pragma once
// The words of what the program tells its user.

#include <string>

#include "platform/notices.h"

namespace lk {

// Why a target window will never be found, on a desktop that lists no windows.
inline constexpr const char* kNoWindowListText =
    "this desktop does not list its windows, so no window can match the target; nothing will be "
    "typed";

// A notice as one line: the program's name, then the notice's words. Empty for a notice without
// words, such as a condition that is over without saying so.
std::string NoticeLine(const Notice& notice);
// What the bar window's tooltip shows of a notice, under the bar's own name: its words, and
// nothing once the condition it told of is over.
std::string TooltipWords(const Notice& notice);

}  // namespace lk
