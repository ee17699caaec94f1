#include "app/bar_window_display.h"

#include "app/afx/win_app.h"
#include "app/larkspur_dlg.h"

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
