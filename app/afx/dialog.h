#pragma once
// A dialog built from a template and run modally. It has no owner window.

#include "app/afx/wnd.h"
#include "platform/dialog_template.h"
#include "platform/dialog_toolkit.h"

class CDialog : public CWnd, private lk::IDialogEvents {
public:
    explicit CDialog(const lk::DialogTemplate& dialogTemplate) : m_template(dialogTemplate) {}

    // Builds the window, handles its messages until EndDialog, destroys it and returns the result
    // given to EndDialog; -1 when the window could not be built.
    virtual lk::INT_PTR DoModal();
    // Ends the modal loop once the current message has been handled.
    void EndDialog(int result);

protected:
    static const MessageMap* ThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    // Brings the controls up to date from the members. TRUE: the first tab stop gets the focus.
    virtual lk::BOOL OnInitDialog();
    // Takes the controls' texts back into the members, then ends with IDOK.
    virtual void OnOK();
    // Ends with IDCANCEL at once.
    virtual void OnCancel();
    // The window is about to go, however the dialog ended: the last call while it exists.
    virtual void OnDestroy() {}

private:
    bool OnCreated(lk::INativeDialog& window) override;
    lk::LRESULT OnMessage(lk::UINT message, lk::WPARAM wParam, lk::LPARAM lParam) override;
    void OnDestroyed() override;

    const lk::DialogTemplate& m_template;
};
