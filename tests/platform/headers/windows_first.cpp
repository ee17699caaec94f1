// <windows.h> as a backend might include it, with its min and max macros, before our headers.
#include <windows.h>

#include <type_traits>

#include "tests/platform/headers/backend_headers.h"

static_assert(std::is_same_v<lk::HWND, ::HWND> && std::is_same_v<lk::BOOL, ::BOOL>);
static_assert(std::is_same_v<lk::WNDENUMPROC, ::WNDENUMPROC>);
static_assert(std::is_same_v<lk::HICON, ::HICON> && std::is_same_v<lk::INT_PTR, ::INT_PTR>);
