// Our headers, the Windows backends' among them, first, then <windows.h> and the calls a backend
// makes.
#include "app/win32/dialog_template_ex.h"
#include "app/win32/win32_dialog_toolkit.h"
#include "app/win32/win32_dialog_window.h"
#include "platform/win32/ftd2xx_driver.h"
#include "platform/win32/ftd2xx_entry_points.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_window_services.h"
#include "tests/platform/headers/backend_headers.h"

#include <windows.h>

// The dialog layer's own system metrics beside user32's.
[[maybe_unused]] static int IconWidths() {
    return lk::GetSystemMetrics(SM_CXICON) + ::GetSystemMetrics(SM_CXICON);
}
