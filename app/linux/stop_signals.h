#pragma once
// Ends the program cleanly on SIGINT, SIGTERM and SIGHUP. The signal only asks the windows to
// close; the event loop does so between two ticks, so an ID being typed is typed to its end and
// no key is left down on the desktop. The program then exits with 128 plus the signal's number,
// as the shell reports a process the signal ended.

namespace lk {

class StopSignals {
public:
    // Needs the toolkit's application object, made before.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // `status`, or 128 plus the number of the signal that ended the program.
    int ExitStatus(int status) const;
};

}  // namespace lk
