// Rotation, zoom, shift and transpose of TImageArea, on coordinate-coded images:
// one image holds each pixel's column, a twin holds its row, so every output
// pixel tells exactly which source pixel it came from.
#include "image/TImageArea.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using Image = std::unique_ptr<TImageArea>;
constexpr int kWhite = 255;

Image fill(int w, int h, const std::function<int(int, int)>& value) {
    Image img(TImageArea::create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->getImgLine(y)[x] = static_cast<unsigned char>(value(x, y));
    return img;
}

// Column and row coded twins (sizes below 255, so 255 stays "white").
struct Coded {
    Image xs, ys;
    Coded(int w, int h)
        : xs(fill(w, h, [](int x, int) { return x; })), ys(fill(w, h, [](int, int y) { return y; })) {}
};

// The source position that output pixel (j, i) came from, or {-1, -1} for white.
struct Source {
    int x, y;
    bool operator==(const Source&) const = default;
};

struct Mapped {
    Image xs, ys;
    int width() const { return xs->getWidth(); }
    int height() const { return xs->getHeight(); }
    Source at(int j, int i) const {
        const int x = xs->getImgLine(i)[j];
        const int y = ys->getImgLine(i)[j];
        if (x == kWhite || y == kWhite) {
            EXPECT_EQ(x, y) << "white in one twin only at " << j << "," << i;
            return {-1, -1};
        }
        return {x, y};
    }
};

Mapped apply(const Coded& c, const std::function<TImageArea*(TImageArea*)>& op) {
    return {Image(op(c.xs.get())), Image(op(c.ys.get()))};
}

// Every output pixel equals expected(j, i).
void expectMap(const Mapped& m, int w, int h, const std::function<Source(int, int)>& expected,
               const std::string& what) {
    ASSERT_EQ(m.width(), w) << what;
    ASSERT_EQ(m.height(), h) << what;
    int wrong = 0;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            if (!(m.at(j, i) == expected(j, i)) && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel " << j << "," << i << " from " << m.at(j, i).x << ","
                              << m.at(j, i).y << ", expected " << expected(j, i).x << "," << expected(j, i).y;
}

} // namespace

TEST(TImageAreaGeometry, RotationByZeroDropsTheBorderRowAndColumn) {
    // The new size is the corner span, not the span plus one.
    struct Case {
        int w, h, newW, newH;
    } cases[] = {{100, 60, 98, 58}, {101, 61, 100, 60}, {5, 3, 4, 2}};
    for (const Case& c : cases) {
        Coded src(c.w, c.h);
        Mapped m = apply(src, [](TImageArea* s) { return TImageArea::genRotateImage(s, 0); });
        expectMap(
            m, c.newW, c.newH,
            [](int j, int i) {
                return Source{j + 1, i + 1};
            },
            std::to_string(c.w) + "x" + std::to_string(c.h));
    }
}

TEST(TImageAreaGeometry, QuarterTurnsAreClockwiseWhateverTheAngleForm) {
    Coded src(5, 3);
    // By 90: left column is source row 2, right column source row 1, columns 1..4 top to bottom.
    auto clockwise = [](int j, int i) { return Source{i + 1, 2 - j}; };
    for (double degrees : {90.0, 450.0, -270.0}) {
        Mapped m = apply(src, [&](TImageArea* s) { return TImageArea::genRotateImage(s, degrees); });
        expectMap(m, 2, 4, clockwise, "angle " + std::to_string(degrees));
    }
    Mapped half = apply(src, [](TImageArea* s) { return TImageArea::genRotateImage(s, 180); });
    expectMap(
        half, 4, 2,
        [](int j, int i) {
            return Source{4 - j, 2 - i};
        },
        "angle 180");
    Mapped back = apply(src, [](TImageArea* s) { return s->genRotateImage(270.0); });
    expectMap(
        back, 2, 4,
        [](int j, int i) {
            return Source{4 - i, j + 1};
        },
        "angle 270");
}

TEST(TImageAreaGeometry, RotationKeepsDepthAndThresholdAndTakesNull) {
    Image src(TImageArea::create(20, 10));
    src->clearRect(0, 0, 19, 9, 0);
    src->bitCount = 1;
    src->threshold = 128;
    Image turned(src->genRotateImage(30.0));
    EXPECT_EQ(turned->bitCount, 1);
    EXPECT_EQ(turned->threshold, 128);
    // The turned page fits whole: corners outside the source are white, the middle is source.
    EXPECT_EQ(turned->getImgLine(0)[0], kWhite);
    EXPECT_EQ(turned->getImgLine(turned->getHeight() / 2)[turned->getWidth() / 2], 0);
    EXPECT_EQ(TImageArea::genRotateImage(nullptr, 90), nullptr);
}

TEST(TImageAreaGeometry, RotatedPointTurnsAboutTheCentre) {
    Image img(TImageArea::create(9, 7)); // centre (4, 3)
    struct Case {
        double degrees;
        int x, y, ex, ey;
    } cases[] = {
        {0, 4, 3, 4, 3},   {90, 4, 3, 4, 3},  {37, 4, 3, 4, 3}, // the centre stays
        {90, 5, 3, 4, 4},                                       // one right of the centre goes one below
        {90, 4, 2, 5, 3},                                       // one above goes one right
        {180, 6, 3, 2, 3}, {-90, 5, 3, 4, 2}, {450, 5, 3, 4, 4}, {0, 8, 6, 8, 6},
    };
    for (const Case& c : cases) {
        tagPOINT p = TImageArea::calcRotateXY(img.get(), c.degrees, c.x, c.y);
        EXPECT_EQ(p.x, c.ex) << c.degrees << " (" << c.x << "," << c.y << ")";
        EXPECT_EQ(p.y, c.ey) << c.degrees << " (" << c.x << "," << c.y << ")";
    }
}

TEST(TImageAreaGeometry, ZoomSamplesTheNearestSourcePixel) {
    Coded src(5, 5);
    Mapped half = apply(src, [](TImageArea* s) { return TImageArea::genZoomImage(s, 0.5); });
    // 2.5 + 0.5 truncated = 3; output k comes from source 2k (k / 0.5 + 0.5 truncated).
    expectMap(
        half, 3, 3,
        [](int j, int i) {
            return Source{2 * j, 2 * i};
        },
        "half");

    Mapped stretched = apply(src, [](TImageArea* s) { return s->genZoomImage(2.0, 1.0); });
    // Output column 9 maps to source 5 (4.5 + 0.5), outside a 5-wide source: white.
    expectMap(
        stretched, 10, 5,
        [](int j, int i) {
            return j == 9 ? Source{-1, -1} : Source{static_cast<int>(j / 2.0 + 0.5), i};
        },
        "2 x 1");
    EXPECT_EQ(TImageArea::genZoomImage(nullptr, 2.0), nullptr);
}

TEST(TImageAreaGeometry, ShiftMovesContentAndWhitensWhatItLeaves) {
    const int w = 7, h = 5;
    Coded src(w, h);
    struct Case {
        int dx, dy;
    } cases[] = {{-2, 0}, {0, 3}, {3, -1}, {0, 0}, {w, 0}, {0, -h}};
    for (const Case& c : cases) {
        Mapped m = apply(src, [&](TImageArea* s) { return TImageArea::genShiftImage(s, c.dx, c.dy); });
        expectMap(
            m, w, h,
            [&](int x, int y) {
                const int sx = x - c.dx, sy = y - c.dy;
                return (sx >= 0 && sx < w && sy >= 0 && sy < h) ? Source{sx, sy} : Source{-1, -1};
            },
            "shift " + std::to_string(c.dx) + "," + std::to_string(c.dy));
    }
    // Rows the content left are white over the whole stride, padding included.
    Image down(TImageArea::genShiftImage(src.xs.get(), 0, 3));
    for (int y = 0; y < 3; ++y)
        for (int b = 0; b < down->getBytesPerLine(); ++b)
            EXPECT_EQ(down->getImgLine(y)[b], kWhite);
}

TEST(TImageAreaGeometry, TransposeSwapsAxesAndTwiceGivesTheSourceBack) {
    Coded src(6, 3);
    Mapped t = apply(src, [](TImageArea* s) { return TImageArea::genTransposeImage(s); });
    expectMap(
        t, 3, 6,
        [](int j, int i) {
            return Source{i, j};
        },
        "transpose");
    Mapped twice = apply(src, [](TImageArea* s) {
        Image once(TImageArea::genTransposeImage(s));
        return TImageArea::genTransposeImage(once.get());
    });
    expectMap(
        twice, 6, 3,
        [](int j, int i) {
            return Source{j, i};
        },
        "twice");
    EXPECT_EQ(TImageArea::genTransposeImage(nullptr), nullptr);
}
