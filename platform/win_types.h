#pragma once
// Value types and constants of the desktop services, with the widths and numeric values the
// keystroke engine and the window finder were designed around.
//
// On Windows they are the operating system's own: <windows.h> defines the constants as macros, so
// no declaration of ours may carry one of their names. Elsewhere the same names are declared here
// with the same values. The types live in namespace lk on every platform, because X11's <Xmd.h>
// declares a global BOOL and BYTE of its own; the constants are global, as on Windows, and the
// logic spells them unqualified (VK_SHIFT, TRUE, WM_GETTEXT).

#include <cstdint>

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace lk {

using ::BOOL;
using ::BYTE;
using ::DWORD;
using ::DWORD_PTR;
using ::HWND;
using ::LPARAM;
using ::LRESULT;
using ::SHORT;
using ::UINT;
using ::WNDENUMPROC;
using ::WORD;
using ::WPARAM;

}  // namespace lk

#else

namespace lk {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD_PTR = std::uintptr_t;

// An opaque window handle; only its identity matters to the logic.
using HWND = struct OpaqueWindow*;

// Callback of the top-level and child window enumerations: nonzero goes on, 0 stops the walk.
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM parameter);

}  // namespace lk

// Macros, as in the X toolkit's headers, so that either header may come first.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Virtual-key codes.
inline constexpr lk::BYTE VK_CANCEL = 0x03;
inline constexpr lk::BYTE VK_BACK = 0x08;
inline constexpr lk::BYTE VK_TAB = 0x09;
inline constexpr lk::BYTE VK_CLEAR = 0x0C;
inline constexpr lk::BYTE VK_RETURN = 0x0D;
inline constexpr lk::BYTE VK_SHIFT = 0x10;
inline constexpr lk::BYTE VK_CONTROL = 0x11;
inline constexpr lk::BYTE VK_MENU = 0x12;
inline constexpr lk::BYTE VK_PAUSE = 0x13;
inline constexpr lk::BYTE VK_CAPITAL = 0x14;
inline constexpr lk::BYTE VK_ESCAPE = 0x1B;
inline constexpr lk::BYTE VK_SPACE = 0x20;
inline constexpr lk::BYTE VK_PRIOR = 0x21;
inline constexpr lk::BYTE VK_NEXT = 0x22;
inline constexpr lk::BYTE VK_END = 0x23;
inline constexpr lk::BYTE VK_HOME = 0x24;
inline constexpr lk::BYTE VK_LEFT = 0x25;
inline constexpr lk::BYTE VK_UP = 0x26;
inline constexpr lk::BYTE VK_RIGHT = 0x27;
inline constexpr lk::BYTE VK_DOWN = 0x28;
inline constexpr lk::BYTE VK_SELECT = 0x29;
inline constexpr lk::BYTE VK_PRINT = 0x2A;
inline constexpr lk::BYTE VK_EXECUTE = 0x2B;
inline constexpr lk::BYTE VK_SNAPSHOT = 0x2C;
inline constexpr lk::BYTE VK_INSERT = 0x2D;
inline constexpr lk::BYTE VK_DELETE = 0x2E;
inline constexpr lk::BYTE VK_HELP = 0x2F;
inline constexpr lk::BYTE VK_LWIN = 0x5B;
inline constexpr lk::BYTE VK_RWIN = 0x5C;
inline constexpr lk::BYTE VK_APPS = 0x5D;
inline constexpr lk::BYTE VK_SLEEP = 0x5F;
inline constexpr lk::BYTE VK_NUMPAD0 = 0x60;
inline constexpr lk::BYTE VK_NUMPAD1 = 0x61;
inline constexpr lk::BYTE VK_NUMPAD2 = 0x62;
inline constexpr lk::BYTE VK_NUMPAD3 = 0x63;
inline constexpr lk::BYTE VK_NUMPAD4 = 0x64;
inline constexpr lk::BYTE VK_NUMPAD5 = 0x65;
inline constexpr lk::BYTE VK_NUMPAD6 = 0x66;
inline constexpr lk::BYTE VK_NUMPAD7 = 0x67;
inline constexpr lk::BYTE VK_NUMPAD8 = 0x68;
inline constexpr lk::BYTE VK_NUMPAD9 = 0x69;
inline constexpr lk::BYTE VK_MULTIPLY = 0x6A;
inline constexpr lk::BYTE VK_ADD = 0x6B;
inline constexpr lk::BYTE VK_SEPARATOR = 0x6C;
inline constexpr lk::BYTE VK_SUBTRACT = 0x6D;
inline constexpr lk::BYTE VK_DECIMAL = 0x6E;
inline constexpr lk::BYTE VK_DIVIDE = 0x6F;
inline constexpr lk::BYTE VK_F1 = 0x70;
inline constexpr lk::BYTE VK_F2 = 0x71;
inline constexpr lk::BYTE VK_F3 = 0x72;
inline constexpr lk::BYTE VK_F4 = 0x73;
inline constexpr lk::BYTE VK_F5 = 0x74;
inline constexpr lk::BYTE VK_F6 = 0x75;
inline constexpr lk::BYTE VK_F7 = 0x76;
inline constexpr lk::BYTE VK_F8 = 0x77;
inline constexpr lk::BYTE VK_F9 = 0x78;
inline constexpr lk::BYTE VK_F10 = 0x79;
inline constexpr lk::BYTE VK_F11 = 0x7A;
inline constexpr lk::BYTE VK_F12 = 0x7B;
inline constexpr lk::BYTE VK_F13 = 0x7C;
inline constexpr lk::BYTE VK_F14 = 0x7D;
inline constexpr lk::BYTE VK_F15 = 0x7E;
inline constexpr lk::BYTE VK_F16 = 0x7F;
inline constexpr lk::BYTE VK_F17 = 0x80;
inline constexpr lk::BYTE VK_F18 = 0x81;
inline constexpr lk::BYTE VK_F19 = 0x82;
inline constexpr lk::BYTE VK_F20 = 0x83;
inline constexpr lk::BYTE VK_F21 = 0x84;
inline constexpr lk::BYTE VK_F22 = 0x85;
inline constexpr lk::BYTE VK_F23 = 0x86;
inline constexpr lk::BYTE VK_F24 = 0x87;
inline constexpr lk::BYTE VK_NUMLOCK = 0x90;
inline constexpr lk::BYTE VK_SCROLL = 0x91;
inline constexpr lk::BYTE VK_LSHIFT = 0xA0;
inline constexpr lk::BYTE VK_RSHIFT = 0xA1;
inline constexpr lk::BYTE VK_LCONTROL = 0xA2;
inline constexpr lk::BYTE VK_RCONTROL = 0xA3;
inline constexpr lk::BYTE VK_LMENU = 0xA4;
inline constexpr lk::BYTE VK_RMENU = 0xA5;
inline constexpr lk::BYTE VK_OEM_1 = 0xBA;
inline constexpr lk::BYTE VK_OEM_PLUS = 0xBB;
inline constexpr lk::BYTE VK_OEM_COMMA = 0xBC;
inline constexpr lk::BYTE VK_OEM_MINUS = 0xBD;
inline constexpr lk::BYTE VK_OEM_PERIOD = 0xBE;
inline constexpr lk::BYTE VK_OEM_2 = 0xBF;
inline constexpr lk::BYTE VK_OEM_3 = 0xC0;
inline constexpr lk::BYTE VK_OEM_4 = 0xDB;
inline constexpr lk::BYTE VK_OEM_5 = 0xDC;
inline constexpr lk::BYTE VK_OEM_6 = 0xDD;
inline constexpr lk::BYTE VK_OEM_7 = 0xDE;
inline constexpr lk::BYTE VK_OEM_8 = 0xDF;
inline constexpr lk::BYTE VK_OEM_102 = 0xE2;

// Flags of a key event.
inline constexpr lk::DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
inline constexpr lk::DWORD KEYEVENTF_KEYUP = 0x0002;

// Map type of MapVirtualKeyA: virtual-key code to scan code.
inline constexpr lk::UINT MAPVK_VK_TO_VSC = 0;

// Messages and send flags.
inline constexpr lk::UINT WM_GETTEXT = 0x000D;
inline constexpr lk::UINT SMTO_ABORTIFHUNG = 0x0002;

#endif
