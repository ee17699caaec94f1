#include "app/notice_router.h"

#include "app/notice_text.h"

namespace lk {
namespace {

bool MattersWithoutTerminal(NoticeKind kind) {
    return kind != NoticeKind::kRouteChosen;
}

}  // namespace

void NoticeRouter::Report(const Notice& notice) {
    const std::string line = NoticeLine(notice);
    // Notices come from the tick, the smart-card watch and the platform's own threads: one
    // notice's lines are never interleaved with another's.
    const std::lock_guard lock(mutex_);
    if (destinations_.terminal && !line.empty()) {
        destinations_.terminal(line);
    }
    if (destinations_.user && MattersWithoutTerminal(notice.kind) &&
        (!line.empty() || notice.phase == Notice::Phase::kOver)) {
        destinations_.user(notice, line);
    }
}

}  // namespace lk
