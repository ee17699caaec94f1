#pragma once
// A program without a console tells its notices in message boxes, each on a thread of its own so
// that the bar window and its ticks go on while the box is open. The box of a condition, such as
// a module that another program holds, goes away by itself once the condition is over, before
// anything is typed; a new condition of the same kind takes the place of the one before.

#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/notices.h"

namespace lk {

class NoticeBoxes {
public:
    NoticeBoxes() = default;
    // Takes down the boxes of conditions still shown.
    ~NoticeBoxes();
    NoticeBoxes(const NoticeBoxes&) = delete;
    NoticeBoxes& operator=(const NoticeBoxes&) = delete;

    // A NoticeRouter's destination for the user; `line` is the notice's words.
    void Show(const Notice& notice, const std::string& line);

private:
    struct ConditionBox {
        std::thread thread;
        std::atomic<DWORD> threadId{0};
        std::atomic<bool> done{false};
    };

    static void TakeDown(ConditionBox& box);

    std::map<NoticeKind, std::unique_ptr<ConditionBox>> conditions_;
};

}  // namespace lk
