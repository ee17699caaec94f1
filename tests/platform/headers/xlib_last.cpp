// Our headers first, then the X client headers, with the display manager protocol's TRUE and FALSE.
#include "tests/platform/headers/backend_headers.h"

#include <X11/Xdmcp.h>
#include <X11/Xlib.h>
#include <X11/Xmd.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

static_assert(True == TRUE && False == FALSE && Success == 0);
