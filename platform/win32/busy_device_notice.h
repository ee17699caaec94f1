#pragma once
// Tells the user that the reader module is plugged in but cannot be opened, which with the D2XX
// driver means another program holds it. Every tick tries again, so the condition is told once,
// when it begins, and its end is told when the module opens again, so that whatever shows it can
// go before anything is typed.

#include "platform/notices.h"
#include "platform/reader_driver.h"

namespace lk {

class BusyDeviceNotice {
public:
    // `notices` must outlive the notice.
    explicit BusyDeviceNotice(INotices& notices) : notices_(notices) {}

    // The result of each open of the module.
    void OnOpenResult(FT_STATUS status);

    static constexpr const char* kText =
        "the Velmor-TQ9 reader is plugged in, but another program is using it, so Larkspur "
        "cannot read tags.\n\nClose the other program that uses the reader (a terminal or "
        "serial port program, the reader's own tools, or a second copy of Larkspur running as "
        "another user). Larkspur tries again every second and carries on by itself.";

private:
    INotices& notices_;
    bool told_ = false;
};

}  // namespace lk
