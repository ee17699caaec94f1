#pragma once
// Tells the user that the reader module is plugged in but cannot be opened, which with the D2XX
// driver means another program holds it. Every tick tries again, so the message box comes once,
// when the condition begins, on a thread of its own so that the bar window and its ticks go on;
// it goes away by itself once the module opens again, before anything is typed.

#include <atomic>
#include <thread>

#include "platform/reader_driver.h"

namespace lk {

class BusyDeviceNotice {
public:
    BusyDeviceNotice() = default;
    // Takes down a message box still shown.
    ~BusyDeviceNotice();
    BusyDeviceNotice(const BusyDeviceNotice&) = delete;
    BusyDeviceNotice& operator=(const BusyDeviceNotice&) = delete;

    // The result of each open of the module.
    void OnOpenResult(FT_STATUS status);

    static constexpr const char* kText =
        "The Velmor-TQ9 reader is plugged in, but another program is using it, so Larkspur "
        "cannot read tags.\n\nClose the other program that uses the reader (a terminal or "
        "serial port program, the reader's own tools, or a second copy of Larkspur running as "
        "another user). Larkspur tries again every second and carries on by itself.";

private:
    void TakeDown();

    std::thread box_;
    std::atomic<DWORD> boxThreadId_{0};
    std::atomic<bool> boxDone_{true};
    bool told_ = false;
};

}  // namespace lk
