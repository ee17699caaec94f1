#include "app/win32/win32_dialog_window.h"

#include <vector>

#include "app/win32/dialog_template_ex.h"

namespace lk {

INT_PTR Win32DialogWindow::Run(const DialogTemplate& dialogTemplate) {
    const std::vector<WORD> words = BuildDialogTemplateEx(dialogTemplate);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr,
        &Win32DialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    if (window_ == nullptr) {
        return -1;
    }
    window_ = nullptr;
    events_.OnDestroyed();
    return result;
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32DialogWindow*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->window_ = window;
        self->events_.OnCreated(*self);
        // The window appears without taking the focus from the application that has it: that
        // application is where the program types. Shown here, the dialog manager does not show
        // it again with activation; FALSE leaves the focus alone until the user clicks the window,
        // when the dialog manager gives it to the first tab stop.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        return FALSE;
    }
    auto* self = reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR Win32DialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (ended_) {
        return FALSE;
    }
    switch (message) {
        case WM_PAINT:
            // The layer draws only what a minimised window shows; the dialog manager then paints
            // the dialog and validates it, as the platform's dialog painting.
            events_.OnMessage(WM_PAINT, 0, 0);
            return FALSE;
        case WM_QUERYDRAGICON:
            // One of the messages whose result a dialog procedure returns itself; null lets the
            // dialog manager use its default cursor.
            return static_cast<INT_PTR>(events_.OnMessage(message, wParam, lParam));
        case WM_TIMER:
            events_.OnMessage(WM_TIMER, wParam, 0);
            return TRUE;
        case WM_COMMAND:
            events_.OnMessage(WM_COMMAND, wParam, lParam);
            return TRUE;
        default:
            if (message >= WM_APP && message <= 0xBFFF) {
                events_.OnMessage(message, wParam, lParam);
                return TRUE;
            }
            return FALSE;
    }
}

void Win32DialogWindow::Post(UINT message) {
    PostMessageA(window_, message, 0, 0);
}

void Win32DialogWindow::EndModal(INT_PTR result) {
    ended_ = true;
    ::EndDialog(window_, result);
}

bool Win32DialogWindow::SetControlText(int id, const std::string& text) {
    return GetDlgItem(window_, id) != nullptr &&
           SetDlgItemTextA(window_, id, text.c_str()) != FALSE;
}

std::string Win32DialogWindow::GetControlText(int id) const {
    const HWND control = GetDlgItem(window_, id);
    if (control == nullptr) {
        return {};
    }
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool Win32DialogWindow::SetWindowPos(int x, int y, int cx, int cy, UINT flags) {
    // Placing the window never activates it: only the user does, with a click.
    return ::SetWindowPos(window_, nullptr, x, y, cx, cy, flags | SWP_NOACTIVATE) != FALSE;
}

bool Win32DialogWindow::StartTimer(UINT_PTR id, UINT milliseconds) {
    return ::SetTimer(window_, id, milliseconds, nullptr) != 0;
}

bool Win32DialogWindow::StopTimer(UINT_PTR id) {
    return ::KillTimer(window_, id) != FALSE;
}

void Win32DialogWindow::UpdateNow() {
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool Win32DialogWindow::IsMinimized() const {
    return ::IsIconic(window_) != FALSE;
}

RECT Win32DialogWindow::ClientRect() const {
    ::RECT client{};
    ::GetClientRect(window_, &client);
    return {client.left, client.top, client.right, client.bottom};
}

void Win32DialogWindow::EraseBackground() {
    ::RECT client{};
    ::GetClientRect(window_, &client);
    const HDC dc = GetDC(window_);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    ReleaseDC(window_, dc);
}

}  // namespace lk
