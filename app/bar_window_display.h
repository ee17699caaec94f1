#pragma once
// Shows the reader link's texts in the bar window: the application's main window while it runs.
// Without a bar window on screen there is nowhere to show a text, and it is dropped.

#include "platform/status_display.h"

class BarWindowDisplay final : public lk::IStatusDisplay {
public:
    void ShowText(const std::string& text) override;
    void RepaintNow() override;
};
