#pragma once
// Value types and constants of the desktop services, with the widths and numeric values the
// keystroke engine and the window finder were designed around. They live in namespace lk so
// that a backend can include the operating system's own headers beside them.

#include <cstdint>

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

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Virtual-key codes.
constexpr BYTE VK_BACK = 0x08;
constexpr BYTE VK_TAB = 0x09;
constexpr BYTE VK_RETURN = 0x0D;
constexpr BYTE VK_SHIFT = 0x10;
constexpr BYTE VK_CONTROL = 0x11;
constexpr BYTE VK_MENU = 0x12;
constexpr BYTE VK_PAUSE = 0x13;
constexpr BYTE VK_CAPITAL = 0x14;
constexpr BYTE VK_ESCAPE = 0x1B;
constexpr BYTE VK_SPACE = 0x20;
constexpr BYTE VK_PRIOR = 0x21;
constexpr BYTE VK_NEXT = 0x22;
constexpr BYTE VK_END = 0x23;
constexpr BYTE VK_HOME = 0x24;
constexpr BYTE VK_LEFT = 0x25;
constexpr BYTE VK_UP = 0x26;
constexpr BYTE VK_RIGHT = 0x27;
constexpr BYTE VK_DOWN = 0x28;
constexpr BYTE VK_SNAPSHOT = 0x2C;
constexpr BYTE VK_INSERT = 0x2D;
constexpr BYTE VK_DELETE = 0x2E;
constexpr BYTE VK_LWIN = 0x5B;
constexpr BYTE VK_RWIN = 0x5C;
constexpr BYTE VK_APPS = 0x5D;
constexpr BYTE VK_NUMPAD0 = 0x60;
constexpr BYTE VK_NUMPAD9 = 0x69;
constexpr BYTE VK_F1 = 0x70;
constexpr BYTE VK_F12 = 0x7B;
constexpr BYTE VK_NUMLOCK = 0x90;
constexpr BYTE VK_SCROLL = 0x91;

// Flags of a key event.
constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

// Map type of MapVirtualKeyA: virtual-key code to scan code.
constexpr UINT MAPVK_VK_TO_VSC = 0;

// Messages and send flags.
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

}  // namespace lk
