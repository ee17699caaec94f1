#pragma once
// Value types, messages and style bits of the dialog layer, with the numeric values of the desktop
// platform the application was designed on, so that its templates and message maps read the same.
// As in win_types.h: on Windows the handles and constants are the operating system's own, elsewhere
// the same names with the same values.

#include <cstdint>

#include "platform/win_types.h"

namespace lk {

// Left, top, right and bottom in pixels. The layer's own, so that it starts out empty everywhere.
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct SIZE {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

}  // namespace lk

#if defined(_WIN32)

namespace lk {

using ::HCURSOR;
using ::HDC;
using ::HICON;
using ::INT_PTR;
using ::UINT_PTR;

}  // namespace lk

#else

namespace lk {

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;

// Opaque icon and cursor handles; only null exists in programs without icon resources.
using HICON = struct OpaqueIcon*;
using HCURSOR = HICON;
// Opaque device context of one paint pass.
using HDC = struct OpaqueDeviceContext*;

}  // namespace lk

constexpr lk::WORD LOWORD(lk::WPARAM value) {
    return static_cast<lk::WORD>(value & 0xFFFF);
}
constexpr lk::WORD HIWORD(lk::WPARAM value) {
    return static_cast<lk::WORD>((value >> 16) & 0xFFFF);
}
constexpr lk::WPARAM MAKEWPARAM(lk::WORD low, lk::WORD high) {
    return (lk::WPARAM{high} << 16) | low;
}

// Messages.
inline constexpr lk::UINT WM_PAINT = 0x000F;
inline constexpr lk::UINT WM_CLOSE = 0x0010;
inline constexpr lk::UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr lk::UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr lk::UINT WM_SETICON = 0x0080;
inline constexpr lk::UINT WM_INITDIALOG = 0x0110;
inline constexpr lk::UINT WM_COMMAND = 0x0111;
inline constexpr lk::UINT WM_TIMER = 0x0113;
// The first of the messages a program defines for itself.
inline constexpr lk::UINT WM_APP = 0x8000;

// Notification code of WM_COMMAND from a push button.
inline constexpr lk::WORD BN_CLICKED = 0;

// Command ids of the standard dialog buttons, and the results DoModal returns.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// WM_SETICON sizes.
inline constexpr lk::WPARAM ICON_SMALL = 0;
inline constexpr lk::WPARAM ICON_BIG = 1;

// SetWindowPos flags.
inline constexpr lk::UINT SWP_NOSIZE = 0x0001;
inline constexpr lk::UINT SWP_NOMOVE = 0x0002;
inline constexpr lk::UINT SWP_NOZORDER = 0x0004;

// System metrics.
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;

// Window styles.
inline constexpr lk::DWORD WS_POPUP = 0x80000000;
inline constexpr lk::DWORD WS_CHILD = 0x40000000;
inline constexpr lk::DWORD WS_VISIBLE = 0x10000000;
inline constexpr lk::DWORD WS_CAPTION = 0x00C00000;
inline constexpr lk::DWORD WS_BORDER = 0x00800000;
inline constexpr lk::DWORD WS_TABSTOP = 0x00010000;
inline constexpr lk::DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr lk::DWORD WS_EX_APPWINDOW = 0x00040000;

// Dialog styles.
inline constexpr lk::DWORD DS_SETFONT = 0x00000040;
inline constexpr lk::DWORD DS_MODALFRAME = 0x00000080;

// Edit control styles.
inline constexpr lk::DWORD ES_CENTER = 0x0001;
inline constexpr lk::DWORD ES_RIGHT = 0x0002;
inline constexpr lk::DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr lk::DWORD ES_READONLY = 0x0800;

// Button styles (the low four bits are the button's kind).
inline constexpr lk::DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr lk::DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr lk::DWORD BS_TYPEMASK = 0x000F;

// Character set and weight of a dialog font.
inline constexpr lk::BYTE DEFAULT_CHARSET = 1;
inline constexpr lk::WORD FW_NORMAL = 400;

#endif
