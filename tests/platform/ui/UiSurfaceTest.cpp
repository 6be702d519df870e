/*
 * Checks the pixel results of UiSurface. One test compares Apply with the bitwise formula of each
 * raster operation; the others draw lines and rectangles and look at the pixels. Drawing twice
 * with R2_NOTXORPEN has to restore the picture, which works only if both passes touch the same
 * pixels equally often.
 */
#include "UiTestFixture.h"

#include "platform/ui/UiSurface.h"

using namespace ui;

namespace {

UiSurface Patterned() {
    UiSurface s;
    s.Resize(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            s.FillRect(x, y, 1, 1, UiRgb(x * 6, y * 8, (x * y) & 0xFF));
    return s;
}

TEST(UiSurface, RasterOperationsFollowTheirTruthTables) {
    const UiColor pen = UiRgb(255, 0, 0), dest = UiRgb(0xF0, 0x0F, 0x33);
    struct Case {
        int rop;
        UiColor expected;
    };
    // The mask drops the top byte that ~ sets. By channel, pen (FF,00,00) and dest (F0,0F,33) give
    // (0F,0F,33) for XOR and (F0,F0,CC) for its inverse.
    const Case cases[] = {
        {R2_BLACK, 0},
        {R2_WHITE, 0xFFFFFF},
        {R2_COPYPEN, pen},
        {R2_NOP, dest},
        {R2_NOT, ~dest & 0xFFFFFF},
        {R2_XORPEN, pen ^ dest},
        {R2_NOTXORPEN, ~(pen ^ dest) & 0xFFFFFF},
        {R2_MASKPEN, pen & dest},
        {R2_MERGEPEN, pen | dest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiSurface::Apply(c.rop, pen, dest), c.expected) << "rop " << c.rop;
}

TEST(UiSurface, DrawingAFigureTwiceWithNotXorRestoresThePixels) {
    const UiSurface original = Patterned();
    struct Figure {
        bool rect;
        int x1, y1, x2, y2;
    };
    // Includes swapped corners, a rectangle without width, single points and one that starts
    // outside the surface.
    const Figure figures[] = {
        {true, 5, 5, 20, 15},   {true, 20, 15, 5, 5},  {true, 3, 3, 3, 20},   {true, 7, 7, 7, 7},
        {true, -5, -5, 30, 20}, {false, 0, 0, 39, 29}, {false, 10, 2, 2, 27}, {false, 4, 4, 4, 4},
    };
    for (const auto& f : figures) {
        UiSurface s = original;
        auto draw = [&] {
            if (f.rect)
                s.DrawRect(f.x1, f.y1, f.x2, f.y2, R2_NOTXORPEN);
            else
                s.DrawLine(f.x1, f.y1, f.x2, f.y2, R2_NOTXORPEN);
        };
        draw();
        // A figure whose two points coincide may draw nothing.
        if (f.x1 != f.x2 || f.y1 != f.y2) {
            EXPECT_NE(s.Image(), original.Image()) << "figure drew nothing";
        }
        draw();
        EXPECT_EQ(s.Image(), original.Image()) << f.x1 << "," << f.y1 << " " << f.x2 << "," << f.y2;
    }
}

TEST(UiSurface, RectangleOutlineTouchesEachCornerOnce) {
    UiSurface s;
    s.Resize(10, 10, 0);
    // Both corners are inclusive: the outline covers x = 5 and y = 4, and (6, 4) below is already
    // outside.
    s.DrawRect(1, 1, 5, 4, R2_XORPEN);
    // With XOR a pixel touched twice would be black again.
    for (auto [x, y] : {std::pair{1, 1}, {5, 1}, {1, 4}, {5, 4}, {3, 1}, {1, 3}, {5, 2}, {3, 4}})
        EXPECT_EQ(s.Pixel(x, y), UiRgb(255, 0, 0)) << x << "," << y;
    EXPECT_EQ(s.Pixel(3, 2), 0u);
    EXPECT_EQ(s.Pixel(6, 4), 0u);
    // A band that has not been pulled open yet (one point) leaves the surface alone.
    UiSurface before = s;
    s.DrawRect(8, 8, 8, 8, R2_NOTXORPEN);
    EXPECT_EQ(s.Image(), before.Image());
}

} // namespace
