#include "app/afx/dialog_units.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

struct UnitsCase {
    DialogUnitRect bounds;
    DialogBaseUnits base;
    RECT pixels;
};

TEST(DialogUnits, ConvertWithRoundingToTheNearestPixel) {
    const UnitsCase cases[] = {
        // A quarter of the average width, an eighth of the height.
        {{0, 0, 4, 8}, {6, 13}, {0, 0, 6, 13}},
        // 99 * 6 / 4 = 148.5 and 16 * 13 / 8 = 26: halves round up.
        {{0, 0, 99, 16}, {6, 13}, {0, 0, 149, 26}},
        // 86 * 7 / 4 = 150.5, 13 * 7 / 4 = 22.75, 14 * 16 / 8 = 28.
        {{86, 0, 13, 14}, {7, 16}, {151, 0, 174, 28}},
        // The size is converted on its own, not as the difference of two converted edges.
        {{1, 1, 1, 1}, {6, 12}, {2, 2, 4, 4}},
        // Negative positions round away from zero as well.
        {{-2, -4, 2, 4}, {6, 13}, {-3, -7, 0, 0}},
    };
    for (const UnitsCase& c : cases) {
        const RECT got = DialogUnitsToPixels(c.bounds, c.base);
        EXPECT_EQ(got.left, c.pixels.left);
        EXPECT_EQ(got.top, c.pixels.top);
        EXPECT_EQ(got.right, c.pixels.right);
        EXPECT_EQ(got.bottom, c.pixels.bottom);
    }
}

}  // namespace
}  // namespace lk
