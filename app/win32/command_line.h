#pragma once
// larkspur.exe's command line: nothing, to run, or "--autostart on|off", which sets or removes
// the start at login and ends. A program without a console answers in message boxes.

namespace lk {

// The exit code when the command line asked for something other than running (done, or refused
// as unknown); -1 to run.
int HandleCommandLine();

}  // namespace lk
