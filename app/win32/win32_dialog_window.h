#pragma once
// One modal dialog of the Windows dialog manager, driven by the dialog layer. The dialog manager
// runs the modal loop: it turns Enter into the default push button's click, Escape and the close
// request into IDCANCEL, and gives the first tab stop the focus.

#include <map>
#include <string>
#include <vector>

#include "platform/dialog_toolkit.h"

namespace lk {

class Win32DialogWindow final : public INativeDialog {
public:
    explicit Win32DialogWindow(IDialogEvents& events) : events_(events) {}

    Win32DialogWindow(const Win32DialogWindow&) = delete;
    Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

    // Builds the window from the template and runs it until EndModal; -1 when it could not be
    // built.
    INT_PTR Run(const DialogTemplate& dialogTemplate);

    void EndModal(INT_PTR result) override;
    bool SetControlText(int id, const std::string& text) override;
    std::string GetControlText(int id) const override;
    bool SetControlTextUtf8(int id, const std::string& text) override;
    std::string GetControlTextUtf8(int id) const override;
    void SetToolTip(const std::string& text) override;
    bool SetWindowPos(int x, int y, int cx, int cy, UINT flags) override;
    bool StartTimer(UINT_PTR id, UINT milliseconds) override;
    bool StopTimer(UINT_PTR id) override;
    void Post(UINT message) override;
    void UpdateNow() override;
    bool IsMinimized() const override;
    RECT ClientRect() const override;
    void EraseBackground() override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // The tooltip control, made at the first tooltip, with the window and each control as its
    // tools; the window destroys it with itself.
    bool MakeToolTip();
    std::vector<HWND> ToolWindows() const;

    IDialogEvents& events_;
    HWND window_ = nullptr;
    HWND toolTip_ = nullptr;
    std::wstring toolTipText_;
    // The texts given to SetControlTextUtf8, whole, while their controls show them elided.
    std::map<int, std::string> wholeTexts_;
    bool ended_ = false;
};

}  // namespace lk
