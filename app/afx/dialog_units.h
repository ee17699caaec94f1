#pragma once
// Dialog units to pixels. A dialog's base units are the average character width and the character
// height of its font in pixels; a horizontal dialog unit is a quarter of the first, a vertical one
// an eighth of the second, each result rounded to the nearest pixel.

#include "platform/dialog_template.h"
#include "platform/dialog_types.h"

namespace lk {

struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// number * numerator / denominator, rounded half away from zero; the denominator is positive.
constexpr int MulDiv(int number, int numerator, int denominator) {
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

// Left, top, right and bottom in pixels.
constexpr RECT DialogUnitsToPixels(const DialogUnitRect& bounds, DialogBaseUnits base) {
    const int left = MulDiv(bounds.x, base.x, 4);
    const int top = MulDiv(bounds.y, base.y, 8);
    return {left, top, left + MulDiv(bounds.cx, base.x, 4), top + MulDiv(bounds.cy, base.y, 8)};
}

}  // namespace lk
