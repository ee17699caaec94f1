#include "platform/linux/linux_platform.h"

#include "platform/linux/keyboard_routes.h"
#include "platform/linux/linux_backends.h"
#include "platform/linux/session_probes.h"

namespace lk {

LinuxPlatform::LinuxPlatform(std::unique_ptr<Backends> backends) : backends_(std::move(backends)) {}

// Defined here, where Backends is a complete type, as unique_ptr needs in order to delete it.
LinuxPlatform::~LinuxPlatform() = default;

Platform LinuxPlatform::Parts(IStatusDisplay& statusDisplay, IDialogToolkit& dialogToolkit) {
    return Platform{
        .keyboard = backends_->keyboard.get(),
        .windowServices = backends_->windows.get(),
        .clock = &backends_->clock,
        .readerDriver = &backends_->reader,
        .statusDisplay = &statusDisplay,
        .dialogToolkit = &dialogToolkit,
        .smartCard = &backends_->smartCard,
        .notices = &backends_->notices,
    };
}

const std::string& LinuxPlatform::Description() const {
    return backends_->description;
}

const std::string& LinuxPlatform::Limitation() const {
    return backends_->limitation;
}

bool LinuxPlatform::BarOnWayland() const {
    return backends_->barOnWayland;
}

std::unique_ptr<LinuxPlatform> MakeLinuxPlatform(const LinuxPlatformOptions& options,
                                                 INotices& notices) {
    auto backends = std::make_unique<LinuxPlatform::Backends>(options.serial, notices);
    SessionProbes probes(backends->wayland);
    RouteOpening opening{.backends = *backends, .options = options, .probes = probes};
    const std::string withheld = OpenKeyboardRoute(
        options.keyboard, probes, [&opening](const KeyboardRouteRow& row, bool forced) {
            opening.backends.limitation = row.limitation;
            return row.open(opening, forced);
        });
    if (!withheld.empty()) {
        backends->limitation += "; " + withheld;
    }
    for (const std::string& line : {backends->description, backends->limitation}) {
        if (!line.empty()) {
            notices.Report({NoticeKind::kRouteChosen, line});
        }
    }
    return std::make_unique<LinuxPlatform>(std::move(backends));
}

}  // namespace lk
