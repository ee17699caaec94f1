#pragma once
// The dialog layer on Qt Widgets.

#include <memory>
#include <string>
#include <utility>

#include "platform/dialog_toolkit.h"

class QApplication;

namespace lk {

class QtDialogToolkit final : public IDialogToolkit {
public:
    // Uses the running QApplication, or starts one for the toolkit's lifetime. The program reads
    // no command line, so Qt is given none either.
    QtDialogToolkit();
    ~QtDialogToolkit() override;

    QtDialogToolkit(const QtDialogToolkit&) = delete;
    QtDialogToolkit& operator=(const QtDialogToolkit&) = delete;

    INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, IDialogEvents& events) override;
    SIZE IconSize() const override;

    // What the user should know about the desktop the program types into, shown when the
    // pointer rests on a window of ours, under the window's own tooltip; empty: nothing.
    void SetDesktopNote(std::string note) { desktopNote_ = std::move(note); }

private:
    std::unique_ptr<QApplication> ownApplication_;
    std::string desktopNote_;
};

}  // namespace lk
