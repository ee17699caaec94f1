// <windows.h> as a backend might include it, with its min and max macros, before our headers and
// the Windows backends'.
#include <windows.h>

#include <type_traits>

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

static_assert(std::is_same_v<lk::HWND, ::HWND> && std::is_same_v<lk::BOOL, ::BOOL>);
static_assert(std::is_same_v<lk::WNDENUMPROC, ::WNDENUMPROC>);
static_assert(std::is_same_v<lk::HICON, ::HICON> && std::is_same_v<lk::INT_PTR, ::INT_PTR>);
