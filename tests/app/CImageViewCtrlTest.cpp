/*
 * Checks how CImageViewCtrl turns a packed DIB into a drawn surface, rounds coordinates under
 * zoom, shows scroll bars and moves its origin. GreyDib builds an image whose pixel values follow
 * from their coordinates, and View supplies a live control with a client area of known size, so
 * expected numbers can be worked out by hand. Apart from the rounding table, a test loads a bitmap
 * first, because client rectangle and scroll limits depend on it, then calls the control directly
 * and reads m_origin, m_clientRect or m_surface.
 */
#include "AppTestFixture.h"

#include "app/CImageViewCtrl.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h"

#include <QWidget>

#include <vector>

namespace {

// A packed 8-bit grey DIB of w x h whose pixel (x, y) is (x + y) & 0xFF.
std::vector<uint8_t> GreyDib(int w, int h) {
    // DIB rows are padded to a multiple of four bytes: a width of 201 gives a stride of 204, while
    // 200 stays 200.
    const int stride = (w + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + 256 * 4 + stride * h);
    BITMAPINFOHEADER hdr;
    hdr.biSize = 40;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = 8;
    std::memcpy(dib.data(), &hdr, 40);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            dib[40 + i * 4 + k] = static_cast<uint8_t>(i);
    // A positive biHeight means the bottom row is stored first, so y = 20 of a 90-row image is
    // written to stored row 69.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib[40 + 1024 + (h - 1 - y) * stride + x] = static_cast<uint8_t>((x + y) & 0xFF);
    return dib;
}

struct View {
    explicit View(int w = 200, int h = 150) {
        parent.resize(400, 400);
        // The client area inside the window's edge is w x h.
        constexpr int edge = 2 * ui::UiSurfaceView::kEdge;
        RECT r{0, 0, w + edge, h + edge};
        EXPECT_EQ(ctrl.Create(0, r, &parent), 1);
    }
    // Declared before ctrl so that it is destroyed after it; the control's parent must outlive the
    // control.
    QWidget parent;
    CImageViewCtrl ctrl;
};

TEST(CImageViewCtrl, CoordinateRounding) {
    struct Case {
        int c;
        double zoom;
        int toSurface;
        int toImage;
    };
    // Both directions round to the nearest integer with halves going up: 1 x 0.5 gives 1 and 11 x
    // 1.5 = 16.5 gives 17, while 10 / 1.5 = 6.67 gives 7.
    const Case cases[] = {{0, 0.5, 0, 0},          {1, 0.5, 1, 2},   {3, 0.5, 2, 6},   {5, 0.25, 1, 20},
                          {7, 1.0, 7, 7},          {10, 1.5, 15, 7}, {11, 1.5, 17, 7}, {3, 0.75, 2, 4},
                          {1000, 1.25, 1250, 800}, {2, 0.333, 1, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(CImageViewCtrl::ImageToSurface(c.c, c.zoom), c.toSurface) << c.c << " x " << c.zoom;
        EXPECT_EQ(CImageViewCtrl::SurfaceToImage(c.c, c.zoom), c.toImage) << c.c << " / " << c.zoom;
    }
}

TEST_F(AppTest, ScrollBarsAppearOnlyWhenNeeded) {
    const int bar = ui::UiSurfaceView::BarWidth();
    struct Case {
        int w, h;
        bool hbar, vbar;
        int clientW, clientH;
    };
    const Case cases[] = {
        {200, 150, false, false, 200, 150}, // fits exactly
        {201, 100, true, false, 200, 150 - bar},
        {100, 151, false, true, 200 - bar, 150},
        // Only a little narrower but taller: the vertical bar makes it wider than what is left,
        // so it gets a horizontal bar too, without the bottom being reduced for it.
        {200 - bar / 2, 300, true, true, 200 - bar, 150},
        {500, 500, true, true, 200 - bar, 150 - bar},
    };
    for (const auto& c : cases) {
        View v;
        auto dib = GreyDib(c.w, c.h);
        v.ctrl.SetBitmapFromDIB(dib.data());
        auto* wnd = v.ctrl.GetWindow();
        EXPECT_EQ(wnd->BarShown(false), c.hbar) << c.w << "x" << c.h;
        EXPECT_EQ(wnd->BarShown(true), c.vbar) << c.w << "x" << c.h;
        EXPECT_EQ(v.ctrl.m_clientRect.right, c.clientW) << c.w << "x" << c.h;
        EXPECT_EQ(v.ctrl.m_clientRect.bottom, c.clientH) << c.w << "x" << c.h;
        // The bar's range is zero-based and covers the whole image, so a width of 201 has a
        // maximum of 200.
        if (c.hbar) {
            EXPECT_EQ(wnd->BarMax(false), c.w - 1);
        }
        EXPECT_EQ(v.ctrl.m_origin.x, 0);
    }
}

TEST_F(AppTest, ScrollStepsAndClamping) {
    View v;
    auto dib = GreyDib(300, 1000);
    v.ctrl.SetBitmapFromDIB(dib.data());
    const int maxY = 1000 - v.ctrl.m_clientRect.bottom;
    struct Step {
        int code, pos, expected;
    };
    // The steps build on each other. A line is 1 and a page 20, and SB_BOTTOM and SB_TOP also move
    // by just 1 (21 to 22 and back). Thumb codes set the position outright, limited to 0..maxY,
    // and SB_ENDSCROLL ignores its position.
    const Step steps[] = {
        {ui::SB_LINEDOWN, 0, 1},     {ui::SB_PAGEDOWN, 0, 21},      {ui::SB_BOTTOM, 0, 22},
        {ui::SB_TOP, 0, 21},         {ui::SB_LINEUP, 0, 20},        {ui::SB_PAGEUP, 0, 0},
        {ui::SB_PAGEUP, 0, 0},       {ui::SB_THUMBTRACK, 500, 500}, {ui::SB_THUMBPOSITION, 5000, maxY},
        {ui::SB_ENDSCROLL, 3, maxY}, {ui::SB_THUMBTRACK, -7, 0},
    };
    for (const auto& s : steps) {
        v.ctrl.OnVScroll(s.code, s.pos);
        EXPECT_EQ(v.ctrl.m_origin.y, s.expected) << "code " << s.code;
        EXPECT_EQ(v.ctrl.GetWindow()->BarPos(true), s.expected);
    }
    // Keep-zoom keeps the position over a new bitmap; without it the view returns to the corner.
    v.ctrl.OnVScroll(ui::SB_THUMBTRACK, 40);
    v.ctrl.m_keepZoom = true;
    v.ctrl.SetBitmapFromDIB(dib.data());
    EXPECT_EQ(v.ctrl.m_origin.y, 40);
    v.ctrl.m_keepZoom = false;
    v.ctrl.SetBitmapFromDIB(dib.data());
    EXPECT_EQ(v.ctrl.m_origin.y, 0);
}

TEST_F(AppTest, DibBecomesSurfaceAndOverlaysToggle) {
    View v;
    auto dib = GreyDib(120, 90);
    v.ctrl.SetBitmapFromDIB(dib.data());
    EXPECT_EQ(v.ctrl.m_surface.Pixel(10, 20), ui::UiRgb(30, 30, 30));
    const QImage before = v.ctrl.m_surface.Image();
    v.ctrl.DrawRect(v.ctrl.m_surface, 5, 5, 60, 40, ui::R2_NOTXORPEN);
    v.ctrl.DrawLine(v.ctrl.m_surface, 0, 0, 119, 89, ui::R2_NOTXORPEN);
    // Without this check the equality below would also pass if the overlays had drawn nothing.
    EXPECT_NE(v.ctrl.m_surface.Image(), before);
    v.ctrl.DrawLine(v.ctrl.m_surface, 0, 0, 119, 89, ui::R2_NOTXORPEN);
    v.ctrl.DrawRect(v.ctrl.m_surface, 5, 5, 60, 40, ui::R2_NOTXORPEN);
    EXPECT_EQ(v.ctrl.m_surface.Image(), before);
    // This overlay is left in place on purpose: RedrawSurface has to drop it by rebuilding the
    // surface from the bitmap.
    v.ctrl.DrawRect(v.ctrl.m_surface, 5, 5, 60, 40, ui::R2_NOTXORPEN);
    v.ctrl.RedrawSurface();
    EXPECT_EQ(v.ctrl.m_surface.Image(), before);

    // A null bitmap is refused and the loaded one stays, as the unchanged width of 120 shows.
    EXPECT_EQ(v.ctrl.SetBitmap(nullptr), 0);
    EXPECT_EQ(v.ctrl.m_bitmapSize.cx, 120);
    BITMAPINFOHEADER bad;
    bad.biSize = 40;
    bad.biWidth = 10;
    bad.biHeight = 10;
    bad.biBitCount = 7;
    EXPECT_EQ(CImageViewCtrl::CreateBitmapFromDIB(&bad), nullptr);
    v.ctrl.ClearDisplay();
    EXPECT_EQ(v.ctrl.m_bitmap, nullptr);
    EXPECT_EQ(v.ctrl.m_surface.Pixel(3, 3), ui::UiRgb(128, 128, 128));
}

} // namespace
