#include "platform/platform.h"

namespace lk {

Platform ScopedPlatform::Exchange(const Platform& platform) {
    return {
        .keyboard = ServiceSlot<IKeyboard>::Exchange(platform.keyboard),
        .windowServices = ServiceSlot<IWindowServices>::Exchange(platform.windowServices),
        .clock = ServiceSlot<IClock>::Exchange(platform.clock),
        .readerDriver = ServiceSlot<IReaderDriver>::Exchange(platform.readerDriver),
        .statusDisplay = ServiceSlot<IStatusDisplay>::Exchange(platform.statusDisplay),
        .dialogToolkit = ServiceSlot<IDialogToolkit>::Exchange(platform.dialogToolkit),
        .smartCard = ServiceSlot<ISmartCard>::Exchange(platform.smartCard),
        .notices = ServiceSlot<INotices>::Exchange(platform.notices),
    };
}

namespace {

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        // The comma goes before each name but the first: "clock" and "reader driver" give "clock,
        // reader driver".
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

}  // namespace

std::vector<std::string> MissingParts(const Platform& platform) {
    std::vector<std::string> missing;
    const auto check = [&missing](const void* part, const char* name) {
        if (part == nullptr) {
            missing.emplace_back(name);
        }
    };
    check(platform.keyboard, IKeyboard::kSeamName);
    check(platform.windowServices, IWindowServices::kSeamName);
    check(platform.clock, IClock::kSeamName);
    check(platform.readerDriver, IReaderDriver::kSeamName);
    check(platform.statusDisplay, IStatusDisplay::kSeamName);
    check(platform.dialogToolkit, IDialogToolkit::kSeamName);
    check(platform.smartCard, ISmartCard::kSeamName);
    check(platform.notices, INotices::kSeamName);
    return missing;
}

ScopedPlatform::ScopedPlatform(const Platform& platform) {
    const std::vector<std::string> missing = MissingParts(platform);
    // Throwing here leaves the slots as they were, because the destructor, which would exchange
    // them, does not run for an object whose constructor threw.
    if (!missing.empty()) {
        throw PlatformError("the platform has no " + Listed(missing));
    }
    previous_ = Exchange(platform);
}

ScopedPlatform::~ScopedPlatform() {
    Exchange(previous_);
}

}  // namespace lk
