#pragma once
// The paint context of one WM_PAINT pass of a window.

#include "platform/dialog_types.h"

class CWnd;

class CPaintDC {
public:
    explicit CPaintDC(CWnd* window) : m_pWnd(window) {}

    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    // Identifies this paint pass in messages such as WM_ICONERASEBKGND.
    lk::HDC GetSafeHdc() const { return reinterpret_cast<lk::HDC>(m_pWnd); }
    // Draws `icon` with its top left corner at (x, y). The layer loads no icon resources, so the
    // only icon there can be is null, which draws nothing and fails.
    lk::BOOL DrawIcon(int x, int y, lk::HICON icon);

private:
    CWnd* m_pWnd;
};
