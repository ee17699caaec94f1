#include "app/win32/win32_dialog_window.h"

#include <commctrl.h>

#include <vector>

#include "app/win32/dialog_template_ex.h"

namespace lk {

namespace {

std::wstring Utf16Of(const std::string& utf8) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::string Utf8Of(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

bool IsEdit(HWND control) {
    wchar_t name[16] = L"";
    GetClassNameW(control, name, static_cast<int>(std::size(name)));
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name, -1, L"Edit", -1) == CSTR_EQUAL;
}

// `text` as the edit shows it without scrolling: whole when it fits its formatting rectangle in
// its font, otherwise as many of its first characters as fit beside an ellipsis ("…").
std::wstring ElidedToFit(HWND edit, const std::wstring& text) {
    ::RECT format{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int width = format.right - format.left;
    const HDC dc = GetDC(edit);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    ::SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    std::wstring shown = text;
    if (extent.cx > width) {
        const std::wstring ellipsis = L"\u2026";
        ::SIZE ellipsisExtent{};
        GetTextExtentPoint32W(dc, ellipsis.c_str(), 1, &ellipsisExtent);
        int fit = 0;
        GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()),
                              width - ellipsisExtent.cx, &fit, nullptr, &extent);
        // Never half of a character outside the Basic Multilingual Plane.
        if (fit > 0 && IS_HIGH_SURROGATE(text[static_cast<std::size_t>(fit) - 1])) {
            --fit;
        }
        shown = text.substr(0, static_cast<std::size_t>(fit)) + ellipsis;
    }
    if (previous != nullptr) {
        SelectObject(dc, previous);
    }
    ReleaseDC(edit, dc);
    return shown;
}

}  // namespace

INT_PTR Win32DialogWindow::Run(const DialogTemplate& dialogTemplate) {
    const std::vector<WORD> words = BuildDialogTemplateEx(dialogTemplate);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr,
        &Win32DialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    if (window_ == nullptr) {
        return -1;
    }
    window_ = nullptr;
    toolTip_ = nullptr;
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
    wholeTexts_.erase(id);
    return GetDlgItem(window_, id) != nullptr &&
           SetDlgItemTextA(window_, id, text.c_str()) != FALSE;
}

bool Win32DialogWindow::SetControlTextUtf8(int id, const std::string& text) {
    const HWND control = GetDlgItem(window_, id);
    if (control == nullptr) {
        return false;
    }
    const std::wstring whole = Utf16Of(text);
    if (!IsEdit(control)) {
        wholeTexts_.erase(id);
        return SetWindowTextW(control, whole.c_str()) != FALSE;
    }
    wholeTexts_[id] = text;
    return SetWindowTextW(control, ElidedToFit(control, whole).c_str()) != FALSE;
}

std::string Win32DialogWindow::GetControlTextUtf8(int id) const {
    if (const auto whole = wholeTexts_.find(id); whole != wholeTexts_.end()) {
        return whole->second;
    }
    const HWND control = GetDlgItem(window_, id);
    if (control == nullptr) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Utf8Of(text);
}

std::vector<HWND> Win32DialogWindow::ToolWindows() const {
    // A tool covers its own window only: the controls need one each, as does the window around
    // them.
    std::vector<HWND> tools{window_};
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        tools.push_back(child);
    }
    return tools;
}

bool Win32DialogWindow::MakeToolTip() {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
    InitCommonControlsEx(&classes);
    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (toolTip_ == nullptr) {
        return false;
    }
    // Wide enough for a sentence a line; "\n" breaks lines only with a width set.
    SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, 480);
    for (const HWND tool : ToolWindows()) {
        // The size comctl32 5.8 accepts as well: the program carries no manifest for version 6.
        TTTOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = window_;
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        info.lpszText = toolTipText_.data();
        SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    return true;
}

void Win32DialogWindow::SetToolTip(const std::string& text) {
    toolTipText_ = Utf16Of(text);
    if (toolTip_ == nullptr && (text.empty() || !MakeToolTip())) {
        return;
    }
    for (const HWND tool : ToolWindows()) {
        TTTOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = window_;
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        info.lpszText = toolTipText_.data();
        SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    }
    // An empty text shows no tip at all.
    SendMessageW(toolTip_, TTM_ACTIVATE, text.empty() ? FALSE : TRUE, 0);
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
