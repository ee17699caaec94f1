#include "app/desktop_windows.h"

#include "app/notice_text.h"
#include "platform/notices.h"
#include "platform/window_services.h"

namespace lk {

bool DesktopListsWindows() {
    // A walk that is never stopped ends with TRUE wherever windows can be listed; a desktop that
    // keeps its windows to itself fails it.
    return EnumWindows([](HWND, LPARAM) -> BOOL { return TRUE; }, 0) != FALSE;
}

void TellIfNoWindowCanMatch(const OutputPolicy& policy) {
    if (policy.TargetsAWindow() && !DesktopListsWindows()) {
        ReportNotice({NoticeKind::kNoWindowList, kNoWindowListText});
    }
}

}  // namespace lk
