#pragma once
// The platform a program runs on: one backend for each seam, chosen once per executable and
// installed in one place. The logic reaches the parts only through the seams' free functions
// (keybd_event, Sleep, ReaderDriver, ShowStatusText, ReportNotice, ...), never through this value.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_toolkit.h"
#include "platform/keyboard.h"
#include "platform/notices.h"
#include "platform/reader_driver.h"
#include "platform/smart_card.h"
#include "platform/status_display.h"
#include "platform/window_services.h"

namespace lk {

// Borrowed parts: whoever makes the value keeps them alive while it is installed.
struct Platform {
    IKeyboard* keyboard = nullptr;
    IWindowServices* windowServices = nullptr;
    IClock* clock = nullptr;
    IReaderDriver* readerDriver = nullptr;
    IStatusDisplay* statusDisplay = nullptr;
    IDialogToolkit* dialogToolkit = nullptr;
    ISmartCard* smartCard = nullptr;
    INotices* notices = nullptr;
};

// A platform that cannot be installed, with the reason in what().
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The names of the parts `platform` lacks ("keyboard", "status display", ...), in the order of
// its fields; empty when it is complete.
std::vector<std::string> MissingParts(const Platform& platform);

// Installs a platform for the lifetime of the scope, and puts back the one it replaced
// afterwards. A platform that lacks a part is refused, before anything is installed, with a
// PlatformError that names every missing part: a program finds out at its start, never in the
// middle of a tick.
class ScopedPlatform {
public:
    explicit ScopedPlatform(const Platform& platform);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    // Installs every part of `platform`, null ones too, and returns what was installed before.
    static Platform Exchange(const Platform& platform);

    Platform previous_;
};

}  // namespace lk
