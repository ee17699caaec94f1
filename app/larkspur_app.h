#pragma once
// The application object: it runs the bar window as a modal dialog, and the program ends with it.

#include <memory>

#include "app/afx/win_app.h"
#include "app/output/output_policy.h"
#include "app/output/read_log.h"

class CLarkspurApp : public CWinApp {
public:
    lk::BOOL InitInstance() override;

    // What the poll cycle does with a read; set before the bar window runs. Opens the read log
    // the policy names, and throws ReadLogError when it cannot.
    void SetOutputPolicy(const lk::OutputPolicy& policy);
    const lk::OutputPolicy& GetOutputPolicy() const { return m_outputPolicy; }
    // Null without a read log.
    lk::ReadLog* GetReadLog() const { return m_pReadLog.get(); }

private:
    lk::OutputPolicy m_outputPolicy;
    std::unique_ptr<lk::ReadLog> m_pReadLog;
};

// The one application object, built before the program's other static objects.
extern CLarkspurApp theApp;
