/*
 * Wires the simulated parts to one clock and hands them out as a Platform, putting the caller's
 * own clock, display or toolkit in place of the built-in one where the options name it.
 */
#include "platform/sim/sim_platform.h"

namespace lk {

namespace {

IClock& PartsClock(const SimPlatformOptions& options, VirtualClock& own) {
    return options.clock != nullptr ? *options.clock : own;
}

}  // namespace

SimPlatform::SimPlatform(const SimPlatformOptions& options)
    : keyboard(UsLayout{}, PartsClock(options, clock)),
      desktop(PartsClock(options, clock)),
      reader(PartsClock(options, clock)),
      firmware(reader.Firmware()),
      partsClock_(PartsClock(options, clock)),
      statusDisplay_(options.statusDisplay != nullptr ? *options.statusDisplay : display),
      dialogToolkit_(options.dialogToolkit != nullptr ? *options.dialogToolkit : toolkit) {}

Platform SimPlatform::Parts() {
    // These pointers lead into this object or to the caller's parts, so both must outlive their
    // use.
    return {
        .keyboard = &keyboard,
        .windowServices = &desktop,
        .clock = &partsClock_,
        .readerDriver = &reader,
        .statusDisplay = &statusDisplay_,
        .dialogToolkit = &dialogToolkit_,
        .smartCard = &smartCard,
        .notices = &notices,
    };
}

SimPlatform MakeSimPlatform(const SimPlatformOptions& options) {
    // Built directly in the caller's object: the parts refer to sibling members, so it cannot be
    // copied.
    return SimPlatform(options);
}

}  // namespace lk
