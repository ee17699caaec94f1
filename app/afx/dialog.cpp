#include "app/afx/dialog.h"

lk::INT_PTR CDialog::DoModal() {
    return lk::DialogToolkitSlot::Get().RunModalDialog(m_template, *this);
}

void CDialog::EndDialog(int result) {
    if (lk::INativeDialog* window = Native()) {
        window->EndModal(result);
    }
}

const MessageMap* CDialog::ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        MessageMapEntry::Command(IDOK, &CDialog::OnOK),
        MessageMapEntry::Command(IDCANCEL, &CDialog::OnCancel),
    };
    static const MessageMap map{CWnd::ThisMessageMap(), entries};
    return &map;
}

const MessageMap* CDialog::GetMessageMap() const {
    return ThisMessageMap();
}

lk::BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CDialog::OnCreated(lk::INativeDialog& window) {
    // Attached before OnInitDialog, whose UpdateData writes the controls through the native
    // window.
    AttachNative(&window);
    return OnInitDialog() != FALSE;
}

lk::LRESULT CDialog::OnMessage(lk::UINT message, lk::WPARAM wParam, lk::LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

void CDialog::OnDestroyed() {
    OnDestroy();
    AttachNative(nullptr);
}
