#pragma once
// The dialog toolkit seam, where the platform layer reaches it.

#include "app/afx/native_dialog.h"
