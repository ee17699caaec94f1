#pragma once
// The bar window's dialog template as data, from which the dialog toolkits build the window.

#include "platform/dialog_template.h"
#include "platform/win_types.h"

extern const lk::DialogTemplate kLarkspurDialogTemplate;
