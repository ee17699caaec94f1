#pragma once
// Data exchange between a window's members and its controls' texts.

#include <string>

#include "platform/win_types.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* window, lk::BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(window) {}

    // TRUE: from the controls into the members; FALSE: from the members into the controls.
    lk::BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Exchanges `value` with the whole text of control `id`, without validation or length limit.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
// The same for a UTF-8 `value`, through the toolkit's Unicode path: the control shows it elided
// to fit, and gives it back whole.
void DDX_TextUtf8(CDataExchange* pDX, int id, std::string& value);
