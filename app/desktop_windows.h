#pragma once
// Whether the desktop lists its windows, which typing into a chosen window needs.

// True when the window services can walk the desktop's top-level windows.
bool DesktopListsWindows();
