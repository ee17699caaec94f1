#pragma once
// Resource and control ids of the program.

#include "platform/win_types.h"

constexpr lk::WORD IDD_LARKSPUR_DIALOG = 102;
constexpr lk::WORD IDR_MAINFRAME = 128;
constexpr lk::WORD IDC_DISPLAY = 1000;
constexpr lk::WORD IDC_DEFAULT_BUTTON = 1001;
constexpr lk::WORD IDC_CLOSE_BUTTON = 1002;

// US English, the language of every resource.
constexpr lk::WORD kResourceLanguage = 1033;
