#pragma once
// Whether the desktop lists its windows, which typing into a chosen window needs.

#include "app/output/output_policy.h"

namespace lk {

// True when the window services can walk the desktop's top-level windows.
bool DesktopListsWindows();

// Tells the user, through the notices, when `policy` targets a window on a desktop that lists
// none: the target can never match, and nothing would be typed without a word why.
void TellIfNoWindowCanMatch(const OutputPolicy& policy);

}  // namespace lk
