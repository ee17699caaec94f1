#pragma once
// The reader module's firmware at the far end of a pseudo-terminal: the host's program opens the
// terminal's other end as if it were the module's serial port. What the host writes reaches the
// firmware at the line speed the host has set on the terminal, and the firmware's answer bytes go
// back as they come off its link. The host's exclusive hold on the terminal ends when no process
// has it open any more, as a real port's does at its last close.

#include <cstdint>
#include <string>

#include "platform/sim/reader_firmware.h"

namespace lk {

class PtyModule {
public:
    // Opens a new pseudo-terminal; `firmware` must outlive this. Throws std::runtime_error when
    // no terminal can be had.
    explicit PtyModule(ReaderFirmware& firmware);
    ~PtyModule();
    PtyModule(const PtyModule&) = delete;
    PtyModule& operator=(const PtyModule&) = delete;

    // The host's end, "/dev/pts/N".
    const std::string& TerminalPath() const { return terminalPath_; }
    // Moves bytes both ways, waiting at most `waitMs` for the host or the firmware's next answer
    // byte, whichever comes first.
    void Pump(int waitMs);

private:
    void TakeHostBytes();
    void ReleaseExclusiveWhenUnheld();
    void SendAnswers();
    // The line speed the host has set on its end, in baud; 0 for one the module cannot run at.
    DWORD LineSpeed() const;
    std::uint64_t NowUs() const;

    ReaderFirmware& firmware_;
    int master_ = -1;
    // Kept open so the terminal lives on between two opens of the host.
    int keepAlive_ = -1;
    std::string terminalPath_;
    std::uint64_t nextExclusiveCheckUs_ = 0;
};

}  // namespace lk
