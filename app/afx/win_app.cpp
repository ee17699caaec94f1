/*
 * Holds the application object that registers itself on construction and starts the program
 * through it. The first object built keeps the place; a start without one gives exit code 1.
 */
#include "app/afx/win_app.h"

namespace {

CWinApp* g_pApp = nullptr;

}  // namespace

CWinApp::CWinApp() {
    if (g_pApp == nullptr) {
        g_pApp = this;
    }
}

CWinApp::~CWinApp() {
    // A second object that goes away must not unregister the first.
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

lk::HICON CWinApp::LoadIconA(lk::UINT) const {
    return nullptr;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

CWnd* AfxGetMainWnd() {
    return g_pApp != nullptr ? g_pApp->m_pMainWnd : nullptr;
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    app->InitInstance();
    return 0;
}
