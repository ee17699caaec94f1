#include "platform/sim/recording_notices.h"

#include <ostream>

namespace lk {
namespace {

const char* KindName(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::kRouteChosen:
            return "route chosen";
        case NoticeKind::kRouteLost:
            return "route lost";
        case NoticeKind::kPermissionAsked:
            return "permission asked";
        case NoticeKind::kCharacterMissing:
            return "character missing";
        case NoticeKind::kNoWindowList:
            return "no window list";
        case NoticeKind::kPortCondition:
            return "port condition";
        case NoticeKind::kReadNotTyped:
            return "read not typed";
    }
    return "?";
}

const char* PhaseName(Notice::Phase phase) {
    switch (phase) {
        case Notice::Phase::kOnce:
            return "once";
        case Notice::Phase::kBegun:
            return "begun";
        case Notice::Phase::kOver:
            return "over";
    }
    return "?";
}

}  // namespace

void PrintTo(const Notice& notice, std::ostream* out) {
    *out << "{" << KindName(notice.kind) << "," << PhaseName(notice.phase) << ",\"" << notice.text
         << "\"}";
}

void RecordingNotices::Report(const Notice& notice) {
    const std::lock_guard lock(mutex_);
    reported_.push_back(notice);
}

std::vector<Notice> RecordingNotices::Reported() const {
    const std::lock_guard lock(mutex_);
    return reported_;
}

std::vector<std::string> RecordingNotices::Texts(NoticeKind kind) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Notice& notice : reported_) {
        if (notice.kind == kind) {
            texts.push_back(notice.text);
        }
    }
    return texts;
}

void RecordingNotices::Clear() {
    const std::lock_guard lock(mutex_);
    reported_.clear();
}

}  // namespace lk
