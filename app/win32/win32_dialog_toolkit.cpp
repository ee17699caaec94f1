/*
 * Runs modal dialogs on the Windows dialog manager and reports the system's icon size.
 */
#include "app/win32/win32_dialog_toolkit.h"

#include "app/win32/win32_dialog_window.h"

namespace lk {

INT_PTR Win32DialogToolkit::RunModalDialog(const DialogTemplate& dialogTemplate,
                                           IDialogEvents& events) {
    // One window per run, as its ended flag is never cleared.
    Win32DialogWindow window(events);
    return window.Run(dialogTemplate);
}

SIZE Win32DialogToolkit::IconSize() const {
    return {::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
}

}  // namespace lk
