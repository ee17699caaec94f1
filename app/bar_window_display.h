#pragma once
// Shows the reader link's texts in the bar window: the application's main window while it runs.
// Without a bar window on screen there is nowhere to show a text, and it is dropped.

#include <mutex>
#include <string>

#include "platform/dialog_toolkit.h"
#include "platform/status_display.h"

namespace lk {

class BarWindowDisplay final : public IStatusDisplay {
public:
    void ShowText(const std::string& text) override;
    void RepaintNow() override;

    // From any thread: `text` (UTF-8) becomes the latest notice, which the bar window's tooltip
    // shows under the bar's text. The bar window takes it on its own thread, from a posted
    // message; one told while no bar window is on screen waits for the next.
    void ShowNotice(const std::string& text);

    // The bar window's side, on its thread: the window to post to while it exists, null once it
    // goes; and the latest notice.
    void AttachWindow(INativeDialog* window);
    std::string LatestNotice() const;

private:
    mutable std::mutex mutex_;
    INativeDialog* window_ = nullptr;
    std::string notice_;
};

}  // namespace lk
