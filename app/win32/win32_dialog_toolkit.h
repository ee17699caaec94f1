#pragma once
// The dialog layer on the Windows dialog manager: the toolkit of the Windows program.

#include "platform/dialog_toolkit.h"

namespace lk {

class Win32DialogToolkit final : public IDialogToolkit {
public:
    INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, IDialogEvents& events) override;
    SIZE IconSize() const override;
};

}  // namespace lk
