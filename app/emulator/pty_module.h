#pragma once
// The emulated reader module at the far end of a pseudo-terminal: the host's program opens the
// terminal's other end as if it were the module's serial port. Frames are cut from the byte
// stream by their length field and handed to the module at the line speed the host has set on
// the terminal; the module's answer bytes go back as they come off its link.

#include <string>

#include "platform/sim/emulated_reader.h"

namespace lk {

class PtyModule {
public:
    // Opens a new pseudo-terminal; `module` must outlive this. Throws std::runtime_error when
    // no terminal can be had.
    explicit PtyModule(EmulatedReader& module);
    ~PtyModule();
    PtyModule(const PtyModule&) = delete;
    PtyModule& operator=(const PtyModule&) = delete;

    // The host's end, "/dev/pts/N".
    const std::string& TerminalPath() const { return terminalPath_; }
    // Moves bytes both ways for at most `waitMs`, returning early when the host has written.
    void Pump(int waitMs);

private:
    void TakeHostBytes();
    void CutFrames();
    void SendAnswers();
    // The line speed the host has set on its end, in baud.
    unsigned long LineSpeed() const;

    EmulatedReader& module_;
    FT_HANDLE handle_ = nullptr;
    int master_ = -1;
    // Kept open so the terminal lives on between two opens of the host.
    int keepAlive_ = -1;
    std::string terminalPath_;
    std::string fromHost_;
};

}  // namespace lk
