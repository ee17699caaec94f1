// The X client headers a Linux backend includes, with their None, Bool, Status, True, False and
// KeyPress macros, before our headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "tests/platform/headers/backend_headers.h"

static_assert(True == TRUE && False == FALSE && None == 0);
