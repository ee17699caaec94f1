#include "app/afx/wnd.h"

#include <utility>

#include "app/afx/win_app.h"

namespace {

// Joins several lambdas into one callable, so that std::visit picks the one whose parameter is the
// handler type held by the entry.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's template arguments (clang 14).
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

CWnd::~CWnd() {
    // The application must not keep pointing at a main window that no longer exists.
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
    }
}

const MessageMap* CWnd::ThisMessageMap() {
    // The null base ends the walk in FindEntry; this map has no entries, so what gets this far
    // takes the default handling.
    static const MessageMap map{nullptr, {}};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const {
    return ThisMessageMap();
}

void CWnd::DoDataExchange(CDataExchange*) {}

lk::LRESULT CWnd::SendMessageA(lk::UINT message, lk::WPARAM wParam, lk::LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

const MessageMapEntry* CWnd::FindEntry(lk::UINT message, lk::WPARAM wParam) const {
    // GetMessageMap is virtual, so the search starts at the most derived class that overrides it.
    // The first match wins: a dialog's own entry for IDOK hides the one in CDialog's map.
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
        for (const MessageMapEntry& entry : map->entries) {
            if (entry.Matches(message, wParam)) {
                return &entry;
            }
        }
    }
    return nullptr;
}

lk::LRESULT CWnd::WindowProc(lk::UINT message, lk::WPARAM wParam, lk::LPARAM lParam) {
    // Handlers may send further messages; Default() must still see the one it was called for.
    const Message outer = std::exchange(m_current, Message{message, wParam, lParam});
    lk::LRESULT result = 0;
    if (const MessageMapEntry* entry = FindEntry(message, wParam)) {
        result = std::visit(Overloaded{
                                [&](MessageMapEntry::PlainHandler handler) -> lk::LRESULT {
                                    (this->*handler)();
                                    return 0;
                                },
                                [&](MessageMapEntry::TimerHandler handler) -> lk::LRESULT {
                                    (this->*handler)(wParam);
                                    return 0;
                                },
                                [&](MessageMapEntry::CursorHandler handler) -> lk::LRESULT {
                                    // The cursor handle travels as the message's result; the other
                                    // two kinds of handler return nothing and give 0.
                                    return reinterpret_cast<lk::LRESULT>((this->*handler)());
                                },
                            },
                            entry->handler);
    } else {
        result = DefWindowProcA(message, wParam, lParam);
    }
    // When a WM_PAINT handler has sent WM_ICONERASEBKGND, this makes WM_PAINT the current message
    // again before that handler goes on.
    m_current = outer;
    return result;
}

// Meant for use inside a handler. Outside one m_current holds message 0, for which the default
// handling just returns 0.
lk::LRESULT CWnd::Default() {
    return DefWindowProcA(m_current.message, m_current.wParam, m_current.lParam);
}

lk::LRESULT CWnd::DefWindowProcA(lk::UINT message, lk::WPARAM wParam, lk::LPARAM lParam) {
    switch (message) {
        case WM_SETICON: {
            // Any wParam other than ICON_BIG selects the small icon. The old handle is returned,
            // null the first time.
            lk::HICON& slot = wParam == ICON_BIG ? m_hBigIcon : m_hSmallIcon;
            return reinterpret_cast<lk::LRESULT>(
                std::exchange(slot, reinterpret_cast<lk::HICON>(lParam)));
        }
        case WM_ICONERASEBKGND:
            if (m_pNative == nullptr) {
                return 0;
            }
            m_pNative->EraseBackground();
            return 1;
        default:
            // The toolkit paints the window and its controls itself; a null drag cursor means the
            // desktop's own; timers and commands need nothing more.
            return 0;
    }
}

lk::BOOL CWnd::SetWindowPos(std::nullptr_t, int x, int y, int cx, int cy, lk::UINT flags) {
    return m_pNative != nullptr && m_pNative->SetWindowPos(x, y, cx, cy, flags) ? TRUE : FALSE;
}

lk::UINT_PTR CWnd::SetTimer(lk::UINT_PTR id, lk::UINT elapse) {
    // The id doubles as the success value, so a timer with id 0 could not be told from a failed
    // start.
    return m_pNative != nullptr && m_pNative->StartTimer(id, elapse) ? id : 0;
}

lk::BOOL CWnd::KillTimer(lk::UINT_PTR id) {
    return m_pNative != nullptr && m_pNative->StopTimer(id) ? TRUE : FALSE;
}

lk::BOOL CWnd::UpdateData(lk::BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    // A class that does not override DoDataExchange moves no data here and still gets TRUE.
    DoDataExchange(&exchange);
    return TRUE;
}

void CWnd::UpdateWindow() {
    if (m_pNative != nullptr) {
        m_pNative->UpdateNow();
    }
}

lk::BOOL CWnd::IsIconic() const {
    return m_pNative != nullptr && m_pNative->IsMinimized() ? TRUE : FALSE;
}

// Without a window the rectangle is set to zeros, not left as it was; `rect` must not be null.
void CWnd::GetClientRect(lk::RECT* rect) const {
    *rect = m_pNative != nullptr ? m_pNative->ClientRect() : lk::RECT{};
}

lk::HICON CWnd::SetIcon(lk::HICON icon, lk::BOOL bigIcon) {
    // Sent as a message so that the message map is asked before the default handling swaps the
    // icon.
    return reinterpret_cast<lk::HICON>(SendMessageA(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL,
                                                    reinterpret_cast<lk::LPARAM>(icon)));
}

std::string CWnd::GetDlgItemTextA(int id) const {
    return m_pNative != nullptr ? m_pNative->GetControlText(id) : std::string();
}

void CWnd::SetDlgItemTextA(int id, const std::string& text) {
    if (m_pNative != nullptr) {
        m_pNative->SetControlText(id, text);
    }
}

std::string CWnd::GetDlgItemTextUtf8(int id) const {
    return m_pNative != nullptr ? m_pNative->GetControlTextUtf8(id) : std::string();
}

void CWnd::SetDlgItemTextUtf8(int id, const std::string& text) {
    if (m_pNative != nullptr) {
        m_pNative->SetControlTextUtf8(id, text);
    }
}

void CWnd::SetToolTip(const std::string& text) {
    if (m_pNative != nullptr) {
        m_pNative->SetToolTip(text);
    }
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->m_bSaveAndValidate) {
        // Without a window the text read is empty, so this direction then clears `value`.
        value = pDX->m_pDlgWnd->GetDlgItemTextA(id);
    } else {
        pDX->m_pDlgWnd->SetDlgItemTextA(id, value);
    }
}

void DDX_TextUtf8(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->m_bSaveAndValidate) {
        value = pDX->m_pDlgWnd->GetDlgItemTextUtf8(id);
    } else {
        pDX->m_pDlgWnd->SetDlgItemTextUtf8(id, value);
    }
}

int lk::GetSystemMetrics(int index) {
    const lk::SIZE icon = lk::DialogToolkitSlot::Get().IconSize();
    switch (index) {
        case SM_CXICON:
            return icon.cx;
        case SM_CYICON:
            return icon.cy;
        default:
            return 0;
    }
}
