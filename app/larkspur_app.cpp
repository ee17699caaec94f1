#include "app/larkspur_app.h"

#include "app/larkspur_dlg.h"

CLarkspurApp theApp;

lk::BOOL CLarkspurApp::InitInstance() {
    CLarkspurDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return FALSE;
}
