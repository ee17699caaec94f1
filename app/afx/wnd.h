#pragma once
// A window of the dialog layer. While its window exists, the object drives it through the toolkit;
// without one, every operation fails quietly, as a call on a destroyed window does. Members that
// share a name with a platform call carry its ANSI name (SendMessageA, not SendMessage): the
// unsuffixed names are macros in <windows.h> and would rename the members in some files only.

#include <cstddef>
#include <string>

#include "app/afx/data_exchange.h"
#include "app/afx/message_map.h"
#include "platform/dialog_toolkit.h"
#include "platform/dialog_types.h"

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    bool HasWindow() const { return m_pNative != nullptr; }

    // Handles `message` at once: the message map's handler, or the default handling.
    lk::LRESULT SendMessageA(lk::UINT message, lk::WPARAM wParam = 0, lk::LPARAM lParam = 0);

    // The layer has no other window to place this one behind, so there is no insert-after window;
    // without SWP_NOZORDER the window goes to the top.
    lk::BOOL SetWindowPos(std::nullptr_t insertAfter, int x, int y, int cx, int cy, lk::UINT flags);
    // Ticks arrive as WM_TIMER messages with the id; there is no callback routine. Returns the id,
    // or 0 when the timer could not be started.
    lk::UINT_PTR SetTimer(lk::UINT_PTR id, lk::UINT elapse);
    lk::BOOL KillTimer(lk::UINT_PTR id);

    // Runs DoDataExchange in the given direction.
    lk::BOOL UpdateData(lk::BOOL saveAndValidate = TRUE);
    // Repaints the window before returning.
    void UpdateWindow();

    lk::BOOL IsIconic() const;
    void GetClientRect(lk::RECT* rect) const;
    // WM_SETICON; returns the icon it replaces.
    lk::HICON SetIcon(lk::HICON icon, lk::BOOL bigIcon);

    std::string GetDlgItemTextA(int id) const;
    void SetDlgItemTextA(int id, const std::string& text);
    // The Unicode path, in UTF-8: see INativeDialog::SetControlTextUtf8.
    std::string GetDlgItemTextUtf8(int id) const;
    void SetDlgItemTextUtf8(int id, const std::string& text);
    // The window's tooltip, UTF-8; empty for none.
    void SetToolTip(const std::string& text);

protected:
    static const MessageMap* ThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
    virtual void DoDataExchange(CDataExchange* pDX);

    // The default handling of the message now being handled.
    lk::LRESULT Default();
    lk::LRESULT DefWindowProcA(lk::UINT message, lk::WPARAM wParam, lk::LPARAM lParam);

    lk::LRESULT WindowProc(lk::UINT message, lk::WPARAM wParam, lk::LPARAM lParam);
    void AttachNative(lk::INativeDialog* native) { m_pNative = native; }
    lk::INativeDialog* Native() const { return m_pNative; }

private:
    struct Message {
        lk::UINT message = 0;
        lk::WPARAM wParam = 0;
        lk::LPARAM lParam = 0;
    };

    const MessageMapEntry* FindEntry(lk::UINT message, lk::WPARAM wParam) const;

    lk::INativeDialog* m_pNative = nullptr;
    Message m_current;
    lk::HICON m_hBigIcon = nullptr;
    lk::HICON m_hSmallIcon = nullptr;
};

namespace lk {

// System metrics of the desktop: SM_CXICON and SM_CYICON; 0 for any other index. In namespace lk,
// because user32 declares a GetSystemMetrics of its own.
int GetSystemMetrics(int index);

}  // namespace lk
