#pragma once
// The application object: one per process, built during static initialisation. The program's
// main() installs the backends, then calls AfxWinMain.

#include "platform/dialog_types.h"

class CWnd;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();

    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The application's start hook.
    virtual lk::BOOL InitInstance() = 0;

    // The layer loads no icon resources: programs on it ship none, so every icon is null.
    lk::HICON LoadIconA(lk::UINT resourceId) const;

    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// The start sequence: runs the application's InitInstance and returns the process's exit code.
// Every window of the layer runs modally inside InitInstance, so there is no message loop left to
// enter afterwards, whatever InitInstance returns.
int AfxWinMain();
