// Our headers first, then <windows.h> and the user-interface calls a backend makes.
#include "tests/platform/headers/backend_headers.h"

#include <windows.h>

// The dialog layer's own system metrics beside user32's.
[[maybe_unused]] static int IconWidths() {
    return lk::GetSystemMetrics(SM_CXICON) + ::GetSystemMetrics(SM_CXICON);
}
