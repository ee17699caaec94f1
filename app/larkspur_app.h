#pragma once
// The application object: it runs the bar window as a modal dialog, and the program ends with it.

#include "app/afx/win_app.h"

class CLarkspurApp : public CWinApp {
public:
    lk::BOOL InitInstance() override;
};

// The one application object, built before the program's other static objects.
extern CLarkspurApp theApp;
