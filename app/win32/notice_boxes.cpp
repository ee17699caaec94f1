#include "app/win32/notice_boxes.h"

namespace lk {
namespace {

void ShowBox(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), "Larkspur", MB_OK | MB_ICONWARNING);
}

}  // namespace

NoticeBoxes::~NoticeBoxes() {
    for (auto& [kind, box] : conditions_) {
        TakeDown(*box);
    }
}

void NoticeBoxes::Show(const Notice& notice, const std::string& line) {
    if (notice.phase != Notice::Phase::kOnce) {
        if (const auto shown = conditions_.find(notice.kind); shown != conditions_.end()) {
            TakeDown(*shown->second);
            conditions_.erase(shown);
        }
    }
    if (line.empty() || notice.phase == Notice::Phase::kOver) {
        return;
    }
    if (notice.phase == Notice::Phase::kOnce) {
        std::thread([line] { ShowBox(line); }).detach();
        return;
    }
    auto box = std::make_unique<ConditionBox>();
    ConditionBox& started = *box;
    started.thread = std::thread([&started, line] {
        started.threadId = GetCurrentThreadId();
        ShowBox(line);
        started.threadId = 0;
        started.done = true;
    });
    conditions_[notice.kind] = std::move(box);
}

void NoticeBoxes::TakeDown(ConditionBox& box) {
    // The box may not be up yet: ask until its thread has ended.
    while (!box.done) {
        if (const DWORD thread = box.threadId; thread != 0) {
            EnumThreadWindows(
                thread,
                [](HWND window, LPARAM) -> BOOL {
                    PostMessageA(window, WM_CLOSE, 0, 0);
                    return TRUE;
                },
                0);
        }
        Sleep(20);
    }
    box.thread.join();
}

}  // namespace lk
