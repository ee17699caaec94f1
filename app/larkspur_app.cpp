/*
 * Keeps the output policy and its read log for the dialog, whose constructor reads the policy when
 * InitInstance creates it.
 */
#include "app/larkspur_app.h"

#include "app/larkspur_dlg.h"

CLarkspurApp theApp;

lk::BOOL CLarkspurApp::InitInstance() {
    CLarkspurDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return FALSE;
}

void CLarkspurApp::SetOutputPolicy(const lk::OutputPolicy& policy) {
    // Opened before the policy is stored, so a throw leaves the old log and policy in place.
    m_pReadLog = policy.logFile.empty() ? nullptr : std::make_unique<lk::ReadLog>(policy.logFile);
    m_outputPolicy = policy;
}
