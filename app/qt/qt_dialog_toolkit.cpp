#include "app/qt/qt_dialog_toolkit.h"

#include <QApplication>
#include <QStyle>

#include "app/qt/qt_dialog_window.h"

namespace lk {

namespace {

// QApplication keeps referring to argc and argv for its whole life, so both have static storage.
int g_argc = 1;
char g_programName[] = "larkspur";
char* g_argv[] = {g_programName, nullptr};

}  // namespace

QtDialogToolkit::QtDialogToolkit() {
    if (QApplication::instance() == nullptr) {
        ownApplication_ = std::make_unique<QApplication>(g_argc, g_argv);
    }
}

QtDialogToolkit::~QtDialogToolkit() = default;

INT_PTR QtDialogToolkit::RunModalDialog(const DialogTemplate& dialogTemplate,
                                        IDialogEvents& events) {
    const std::unique_ptr<QtDialogWindow> window = QtDialogWindow::Create(dialogTemplate, events);
    if (window == nullptr) {
        return -1;
    }
    window->SetDesktopNote(desktopNote_);
    return window->Run();
}

SIZE QtDialogToolkit::IconSize() const {
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    return {extent, extent};
}

}  // namespace lk
