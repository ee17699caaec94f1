#pragma once
// What the user must know of the platform under the program: the keyboard route taken or lost, a
// permission the desktop asks for, characters that are not typed, windows that cannot be
// listed, a reader port that cannot be opened. Backends report events; the program words them
// for its audience and decides where each goes, so that a program without a terminal still
// tells its user.

#include <string>

#include "platform/service_slot.h"

namespace lk {

enum class NoticeKind {
    // How keystrokes are typed and windows found, what the route cannot do, and why a route was
    // passed over.
    kRouteChosen,
    // The route ended under the program: nothing more can be typed.
    kRouteLost,
    // The desktop asks the user for a permission, or will ask again.
    kPermissionAsked,
    // A character or a whole text that the keyboard could not type.
    kCharacterMissing,
    // The desktop lists no windows, so a target window can never match.
    kNoWindowList,
    // A reader, or the module's port, that cannot be opened, and why.
    kPortCondition,
    // A read that was not typed: a card that could not be read, a tag the output refused.
    kReadNotTyped,
};

struct Notice {
    // Once: an event. A condition is told when it begins and again when it is over, so that
    // whatever still shows its beginning can go.
    enum class Phase { kOnce, kBegun, kOver };

    NoticeKind kind = NoticeKind::kRouteChosen;
    // The backend's words, one sentence or more without the program's name; may be empty for a
    // condition that is over.
    std::string text;
    Phase phase = Phase::kOnce;

    friend bool operator==(const Notice&, const Notice&) = default;
};

class INotices {
public:
    static constexpr const char* kSeamName = "notices";
    virtual ~INotices() = default;

    // Called from any thread, and returns at once.
    virtual void Report(const Notice& notice) = 0;
};

using NoticesSlot = ServiceSlot<INotices>;

inline void ReportNotice(const Notice& notice) {
    NoticesSlot::Get().Report(notice);
}

}  // namespace lk
