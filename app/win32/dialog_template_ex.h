#pragma once
// A dialog template as the Windows dialog manager reads it from a resource: an extended template
// (DLGTEMPLATEEX with its DLGITEMTEMPLATEEX items), built in memory from the template data.

#include <vector>

#include "platform/dialog_template.h"

namespace lk {

// The template's words, DWORD-aligned where the format asks; texts are converted from the ANSI
// code page to UTF-16.
std::vector<WORD> BuildDialogTemplateEx(const DialogTemplate& dialogTemplate);

}  // namespace lk
