#pragma once
// A notices stand-in that keeps every notice reported, in order, from whichever thread.

#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "platform/notices.h"

namespace lk {

// Lets GoogleTest show a failing notice as {kind,phase,"text"}.
void PrintTo(const Notice& notice, std::ostream* out);

class RecordingNotices final : public INotices {
public:
    void Report(const Notice& notice) override;

    std::vector<Notice> Reported() const;
    // The texts of the notices of one kind, in order.
    std::vector<std::string> Texts(NoticeKind kind) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Notice> reported_;
};

}  // namespace lk
