// Prints the bar window's size in pixels, "<width>x<height>", as the Qt toolkit sizes it on the
// display in $DISPLAY, for the end-to-end test to compare with the window on screen.

#include <cstdio>

#include "app/afx/dialog_units.h"
#include "app/larkspur_resources.h"
#include "app/qt/dialog_font.h"
#include "app/qt/qt_dialog_toolkit.h"

int main() {
    const lk::QtDialogToolkit toolkit;
    const lk::DialogBaseUnits base = lk::BaseUnitsOf(lk::DialogFontOf(kLarkspurDialogTemplate));
    const lk::RECT bounds = lk::DialogUnitsToPixels(kLarkspurDialogTemplate.bounds, base);
    std::printf("%dx%d\n", bounds.right - bounds.left, bounds.bottom - bounds.top);
    return 0;
}
