#include "app/desktop_windows.h"

#include "app/notice_text.h"
#include "platform/notices.h"
#include "platform/window_services.h"

bool DesktopListsWindows() {
    // A walk that is never stopped ends with TRUE wherever windows can be listed; a desktop that
    // keeps its windows to itself fails it.
    return lk::EnumWindows([](lk::HWND, lk::LPARAM) -> lk::BOOL { return TRUE; }, 0) != FALSE;
}

void TellIfNoWindowCanMatch(const lk::OutputPolicy& policy) {
    if (policy.TargetsAWindow() && !DesktopListsWindows()) {
        lk::ReportNotice({lk::NoticeKind::kNoWindowList, lk::kNoWindowListText});
    }
}
