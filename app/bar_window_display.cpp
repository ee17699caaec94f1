#include "app/bar_window_display.h"

#include "app/afx/win_app.h"
#include "app/larkspur_dlg.h"

namespace lk {

void BarWindowDisplay::ShowText(const std::string& text) {
    if (auto* bar = dynamic_cast<CLarkspurDlg*>(AfxGetMainWnd())) {
        bar->ShowLinkText(text);
    }
}

void BarWindowDisplay::RepaintNow() {
    if (CWnd* bar = AfxGetMainWnd()) {
        bar->UpdateWindow();
    }
}

void BarWindowDisplay::ShowNotice(const std::string& text) {
    // Posted under the lock: the window cannot go between the check and the post.
    const std::lock_guard lock(mutex_);
    notice_ = text;
    if (window_ != nullptr) {
        window_->Post(CLarkspurDlg::kNoticeMessage);
    }
}

void BarWindowDisplay::AttachWindow(INativeDialog* window) {
    const std::lock_guard lock(mutex_);
    window_ = window;
}

std::string BarWindowDisplay::LatestNotice() const {
    const std::lock_guard lock(mutex_);
    return notice_;
}

}  // namespace lk
