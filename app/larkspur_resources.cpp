/*
 * Describes the bar window as constant data, a 99 by 16 strip whose field and "X" button sit side
 * by side.
 */
#include "app/larkspur_resources.h"

#include "app/resource.h"

namespace {

using namespace lk;

// The field ends at 85 and "X" runs from 86 to 99, the full width. "Button1" lies over the field
// (59 to 67), so it goes without WS_VISIBLE; BS_DEFPUSHBUTTON still makes it the target of Enter.
constexpr DialogControlTemplate kControls[] = {
    {IDC_DISPLAY,
     kEditClass,
     "",
     {0, 0, 85, 15},
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL | ES_CENTER,
     0},
    {IDC_DEFAULT_BUTTON,
     kButtonClass,
     "Button1",
     {59, 0, 8, 15},
     WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON,
     0},
    {IDC_CLOSE_BUTTON,
     kButtonClass,
     "X",
     {86, 0, 13, 14},
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
     WS_EX_DLGMODALFRAME},
};

}  // namespace

const lk::DialogTemplate kLarkspurDialogTemplate{
    .id = IDD_LARKSPUR_DIALOG,
    .language = kResourceLanguage,
    .bounds = {0, 0, 99, 16},
    .style = WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT,
    .exStyle = WS_EX_APPWINDOW,
    .caption = "",
    .font = {.pointSize = 10,
             .weight = FW_NORMAL,
             .italic = false,
             .charset = DEFAULT_CHARSET,
             .typeface = "Arial"},
    .controls = kControls,
};
