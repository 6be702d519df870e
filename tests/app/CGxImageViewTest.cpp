/*
 * Runs the image view through zooming, fitting, rotating, clearing, file and scanner input, mouse
 * selection and result drawing, on pages drawn in memory. Fixture supplies a view of known client
 * size and a temporary directory, and Load puts a page straight into the view, so a test needing
 * it drawn calls SetZoom afterwards. Callbacks reach a Calls object through the view's m_user
 * pointer and count or record what is reported. Many checks compare the shown size or the surface
 * with the image to tell a change of display from a change of the page.
 */
#include "AppTestFixture.h"

#include "app/CMyImageViewCtrl.h"
#include "platform/ui/UiSurfaceView.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/WinTypes.h"

#include <QTest>
#include <QWidget>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// A grey page with a dark frame and a few marks, so that zoom, rotation and binarisation show.
cv::Mat Page(int w, int h) {
    // The background of 235 is light and the frame of 40 dark, while the five marks run from 0 to
    // 160 in steps of 40. OpenCV clips whatever falls outside, so pages smaller than the marks'
    // area work too.
    cv::Mat m(h, w, CV_8UC1, cv::Scalar(235));
    cv::rectangle(m, cv::Rect(10, 10, w - 20, h - 20), cv::Scalar(40), 3);
    for (int i = 0; i < 5; ++i)
        cv::rectangle(m, cv::Rect(30 + i * 25, 40, 14, 10), cv::Scalar(i * 40), cv::FILLED);
    return m;
}

struct Fixture {
    explicit Fixture(int w = 240, int h = 180) {
        // The client area inside the window's edge is w x h.
        constexpr int edge = 2 * ui::UiSurfaceView::kEdge;
        // The window has an edge on both sides, so twice kEdge is added to leave exactly w by h
        // for the page.
        parent.resize(w + edge, h + edge);
        EXPECT_EQ(view.Create(0, RECT{0, 0, w + edge, h + edge}, &parent), 1);
        // The process number keeps test programs running side by side out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("gxview_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~Fixture() { fs::remove_all(dir); }
    void Load(const cv::Mat& m) {
        view.ReleaseImage();
        view.m_image = std::make_unique<CGxImage>(m, true);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Declared before the view, so that the view is destroyed while its parent window still
    // exists.
    QWidget parent;
    CMyImageViewCtrl view;
    fs::path dir;
};

struct Calls {
    int images = 0;
    std::vector<std::array<int, 4>> selections, dragEnds;
};

// One character of the first text comes first, then two of them between the characters of the
// second: "abcde" and "XYZ" give a, X, bc, Y, de, Z. When the first text runs out, the rest of the
// second follows directly.
TEST(CGxImageView, BuildImageKeyInterleavesTheImageKey) {
    EXPECT_EQ(CGxImageView::BuildImageKey("abcde", "XYZ"), "aXbcYdeZ");
    EXPECT_EQ(CGxImageView::BuildImageKey("ab", "XYZ"), "aXbYZ");
    EXPECT_EQ(CGxImageView::BuildImageKey("", "XY"), "XY");
    EXPECT_EQ(CGxImageView::BuildImageKey("abcd", ""), "abcd");
    std::string data = "payload";
    CGxImageView::XorBuffer(reinterpret_cast<unsigned char*>(data.data()), data.size(), "k1");
    EXPECT_NE(data, "payload");
    // XOR with the same key undoes itself, so one function both scrambles and restores.
    CGxImageView::XorBuffer(reinterpret_cast<unsigned char*>(data.data()), data.size(), "k1");
    EXPECT_EQ(data, "payload");
}

TEST_F(AppTest, ZoomFactorsAndPopupCommands) {
    Fixture f;
    f.Load(Page(400, 300));
    struct Case {
        double zx, zy;
        double expectX, expectY;
        int bitmapW;
    };
    // Factors within a hair of 1 become exactly 1, and a zero factor resets both axes to 1. The
    // last column is the shown width of a page 400 wide, for example 400 * 0.5 = 200.
    const Case cases[] = {
        {1.000005, 0.999995, 1, 1, 400}, {0, 2, 1, 1, 400}, {0.5, 0.5, 0.5, 0.5, 200}, {2, 1.5, 2, 1.5, 800}};
    for (const auto& c : cases) {
        EXPECT_EQ(f.view.SetZoom(c.zx, c.zy), 1);
        EXPECT_DOUBLE_EQ(f.view.m_zoomX, c.expectX);
        EXPECT_DOUBLE_EQ(f.view.m_zoomY, c.expectY);
        EXPECT_EQ(f.view.m_bitmapSize.cx, c.bitmapW);
    }
    // Set to 1 beforehand so that the later check for 0 proves that the zoom commands end the fit
    // mode.
    f.view.m_fitMode = 1;
    f.view.OnCommand(CGxImageView::ID_ZOOM50);
    f.view.OnCommand(CGxImageView::ID_ZOOMIN);
    // Zooming in takes 0.5 to 0.75; further down, zooming out takes 1 to 0.5.
    EXPECT_DOUBLE_EQ(f.view.m_zoomX, 0.75);
    EXPECT_EQ(f.view.m_fitMode, 0);
    f.view.DisplayImage(1);
    EXPECT_DOUBLE_EQ(f.view.m_zoomX, 0.75); // the fixed factor holds for the next display
    f.view.OnCommand(CGxImageView::ID_ZOOM100);
    f.view.OnCommand(CGxImageView::ID_ZOOMOUT);
    EXPECT_DOUBLE_EQ(f.view.m_zoomY, 0.5);

    // The right button's menu reaches the view's own commands.
    ui::UiTestDriver::Instance().ExpectMenu(CGxImageView::ID_ZOOM25);
    QTest::mouseClick(f.view.GetWindow(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_DOUBLE_EQ(f.view.m_zoomX, 0.25);

    CGxImageView empty;
    // Without an image both calls report failure instead of working with a size of zero.
    EXPECT_EQ(empty.SetZoom(2, 2), 0);
    EXPECT_FALSE(empty.FitWidth());
    EXPECT_EQ(empty.m_fitMode, 1);
}

TEST_F(AppTest, FitFactorsLeaveRoomForTheScrollBar) {
    Fixture f(240, 180);
    const int bar = ui::UiSurfaceView::BarWidth();
    f.Load(Page(480, 1200)); // taller than the window at any width fit
    f.view.SetZoom(1, 1);    // shows both bars: the client area is less both bars
    ASSERT_TRUE(f.view.FitWidth());
    // The vertical bar in use is added back, then taken off again for the bar the fit will need.
    EXPECT_DOUBLE_EQ(f.view.m_zoomX, (240.0 - bar) / 480.0);
    ASSERT_TRUE(f.view.FitWindow());
    // The smaller factor wins so that the whole page fits. The height gives 180 / 1200 = 0.15,
    // which is the smaller one for any bar narrower than 168 pixels.
    EXPECT_DOUBLE_EQ(f.view.m_zoomX, std::min((240.0 - bar) / 480, 180.0 / 1200));
    f.Load(Page(200, 100));
    f.view.SetZoom(1, 1);
    ASSERT_TRUE(f.view.FitHeight());
    // The height alone allows 1.8 and the width only 1.2, so at 1.8 the page would be 360 wide in
    // a window of 240. A horizontal bar is then needed and its height comes off the 180.
    EXPECT_DOUBLE_EQ(f.view.m_zoomY, 180.0 / 100.0 > 240.0 / 200.0 ? (180.0 - bar) / 100.0 : 180.0 / 100.0);
}

TEST_F(AppTest, DisplayOnlyRotationAndBinarisationKeepTheImage) {
    Fixture f;
    f.Load(Page(160, 100));
    f.view.m_fitMode = 0;
    f.view.SetZoom(0.5, 0.5);
    // Kept only to compare addresses: the same pointer means that the commands below changed the
    // display and not the page.
    CGxImage* before = f.view.GetImage();
    f.view.OnCommand(CGxImageView::ID_ROTATERIGHT);
    EXPECT_EQ(f.view.GetImage(), before);
    EXPECT_EQ(f.view.m_bitmapSize.cx, 100); // shown turned, at 100%
    EXPECT_DOUBLE_EQ(f.view.m_zoomX, 0.5);
    f.view.OnCommand(CGxImageView::ID_BINARIZETEST);
    EXPECT_EQ(f.view.GetImage(), before);
    f.view.OnCommand(CGxImageView::ID_RESTORE);
    // Restoring shows the page itself again at the zoom that was kept: 160 * 0.5 = 80.
    EXPECT_EQ(f.view.m_bitmapSize.cx, 80);

    Calls calls;
    f.view.m_user = &calls;
    f.view.m_onImage = [](void* user, CGxImage*) { ++static_cast<Calls*>(user)->images; };
    // With true as second argument the image itself is replaced, so the address and the width
    // change and the callback runs.
    EXPECT_TRUE(f.view.RotateView(90, true));
    EXPECT_NE(f.view.GetImage(), before);
    EXPECT_EQ(f.view.GetImage()->getWidth(), 100);
    EXPECT_FALSE(f.view.RotateView(0, true));
    EXPECT_GT(f.view.BinarizeView(0, true), 0);
    EXPECT_EQ(f.view.GetImage()->bitCount, 1);
    // Only the turn by 90 and the binarisation are counted; the turn by 0 returned false and
    // reported nothing.
    EXPECT_EQ(calls.images, 2);
}

TEST_F(AppTest, ClearingIsClippedAndAlwaysReported) {
    Fixture f;
    f.Load(Page(100, 80));
    Calls calls;
    f.view.m_user = &calls;
    f.view.m_onImage = [](void* user, CGxImage*) { ++static_cast<Calls*>(user)->images; };
    // The clone is needed because copies of a cv::Mat share their pixels, and the comparison could
    // then be of the page with itself.
    const cv::Mat original = f.view.GetImage()->getMat().clone();
    f.view.ClearImageBorders(0, 0, 0, 0, 255);
    EXPECT_EQ(cv::norm(original, f.view.GetImage()->getMat(), cv::NORM_INF), 0);
    // Clearing borders of width zero changes no pixel, yet the callback still runs.
    EXPECT_EQ(calls.images, 1);

    f.view.ClearImageRect(50, 50, 10, 60, 0); // right below left: the single column x = 50
    const cv::Mat m = f.view.GetImage()->getMat();
    // Both ends of the rectangle are included, so rows 50 to 60 are cleared. The neighbours at
    // rows 49 and 61 and at column 51 must keep their grey.
    EXPECT_EQ(cv::countNonZero(m.col(50).rowRange(50, 61)), 0);
    EXPECT_GT(m.at<uint8_t>(49, 50), 0);
    EXPECT_GT(m.at<uint8_t>(61, 50), 0);
    EXPECT_GT(m.at<uint8_t>(55, 51), 0);
    // The image's line buffer must show the same change as its matrix.
    EXPECT_EQ(f.view.GetImage()->getImgLine(55)[50], 0);

    // Rectangles and borders beyond the page stop at its edges.
    f.view.ClearImageRect(90, 70, 5000, 5000, 7);
    f.view.ClearImageBorders(500, 0, 0, 3, 9);
    // The last pixel was first set to 7 by the rectangle and then to 9 by the borders, so 9 proves
    // that the oversized border reached the far corner.
    EXPECT_EQ(f.view.GetImage()->getMat().at<uint8_t>(79, 99), 9);
    EXPECT_EQ(calls.images, 4);
}

TEST_F(AppTest, FilesPlainAndScrambled) {
    Fixture f;
    f.Load(Page(120, 90));
    // Plain saves: JPEG, PNG and TIFF by extension; anything else writes nothing.
    for (const char* name : {"a.jpg", "a.png", "a.tif", "noext"}) {
        // A name without an extension is written as well, while ".jpeg" and ".bmp" below are
        // refused.
        EXPECT_EQ(f.view.SaveImageFile(f.Path(name), 80), 1) << name;
        EXPECT_TRUE(fs::exists(f.Path(name))) << name;
    }
    for (const char* name : {"a.jpeg", "a.bmp"}) {
        EXPECT_EQ(f.view.SaveImageFile(f.Path(name), 80), 0) << name;
        EXPECT_FALSE(fs::exists(f.Path(name))) << name;
    }
    // A directory that does not exist makes the save return 0 and is not created for it.
    EXPECT_EQ(f.view.SaveImageFile((f.dir / "missing" / "a.jpg").string(), 80), 0);
    EXPECT_EQ(cv::imread(f.Path("a.tif"), cv::IMREAD_UNCHANGED).cols, 120);

    CMyImageViewCtrl reader;
    // Writer and reader must agree on both the scrambled flag and the key, so each is set on both
    // views.
    reader.m_scrambled = true;
    f.view.m_scrambled = true;
    f.view.SetImageKey("securityKey-of-the-exam");
    reader.SetImageKey("securityKey-of-the-exam");
    ASSERT_EQ(f.view.SaveImageFile(f.Path("s.jpg"), "0012_1.jpg", 90), 1);
    ASSERT_EQ(reader.LoadImageFile(f.Path("s.jpg")), 1);
    EXPECT_EQ(reader.GetImage()->getWidth(), 120);
    // JPEG loses detail, so the pages are not compared exactly: the summed difference divided by
    // the 120 * 90 pixels must stay under 3 grey levels.
    EXPECT_LT(cv::norm(reader.GetImage()->getMat(), f.view.GetImage()->getMat(), cv::NORM_L1) / (120 * 90),
              3.0);
    auto bytes = *CGxImageView::ReadWholeFile(f.Path("s.jpg"));
    // A scrambled file starts with four plain marker bytes and one byte for the length of the
    // name, here 10, followed by the name itself, which must not be readable.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "[qv]");
    EXPECT_EQ(bytes[4], 10);
    EXPECT_NE(std::string(bytes.begin() + 5, bytes.begin() + 15), "0012_1.jpg");
    // The plain reader does not take a scrambled file, nor the scrambled reader a plain one.
    CMyImageViewCtrl plain;
    EXPECT_EQ(plain.LoadImageFile(f.Path("s.jpg")), -1);
    // The two refusals differ: -1 from the plain reader, which finds no image, and -3 from the
    // scrambled one, which misses the marker.
    EXPECT_EQ(reader.LoadImageFile(f.Path("a.jpg")), -3);
    // Scrambled files are JPEG only.
    for (const char* name : {"s.png", "s.tif"}) {
        EXPECT_EQ(f.view.SaveImageFile(f.Path(name), 80), -2) << name;
        EXPECT_FALSE(fs::exists(f.Path(name)));
    }
    // A region, scrambled, under its file name.
    EXPECT_EQ(f.view.SaveImageRegion(10, 10, 59, 39, f.Path("r.jpg"), "r.jpg", 80, 0), 1);
    ASSERT_EQ(reader.LoadImageFile(f.Path("r.jpg")), 1);
    // The corners are inclusive, so columns 10 to 59 make 50.
    EXPECT_EQ(reader.GetImage()->getWidth(), 50);
    // The left edge of 500 lies beyond a page 120 wide, which leaves no region to save.
    EXPECT_EQ(f.view.SaveImageRegion(500, 10, 600, 39, f.Path("r2.jpg"), "r2.jpg", 80, 0), -1);
}

// A scanned page written as a plain TIFF and read back is the page as it was loaded: the same
// matrix, rows, threshold and depth. The scanning screens rely on it to recognise a ".tif" page
// as it will be kept without writing and reading a file.
TEST_F(AppTest, ScannedPagesReadBackFromTheirTiffAreThemselves) {
    Fixture f;
    cv::Mat noisy(211, 333, CV_8UC1);
    cv::randu(noisy, cv::Scalar(0), cv::Scalar(256));
    cv::Mat colour(97, 151, CV_8UC3);
    cv::randu(colour, cv::Scalar::all(0), cv::Scalar::all(256));
    std::vector<std::pair<std::string, std::vector<unsigned char>>> dibs;
    // Turns a matrix into the bytes of a DIB. The length is the header, four bytes for each colour
    // table entry and the pixel data, and the header is copied out with memcpy because a byte
    // buffer promises no alignment.
    auto fromMat = [&](const std::string& what, const cv::Mat& m) {
        std::unique_ptr<unsigned char[]> dib(CGxImage::matToDIB(m));
        BITMAPINFOHEADER head;
        std::memcpy(&head, dib.get(), sizeof head);
        const std::size_t size = head.biSize + head.biClrUsed * 4 + head.biSizeImage;
        dibs.emplace_back(what, std::vector<unsigned char>(dib.get(), dib.get() + size));
    };
    fromMat("grey page with padded rows", Page(1653, 301));
    fromMat("grey noise", noisy);
    fromMat("colour", colour);
    fromMat("one pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(77)));
    fromMat("rows longer than a strip", Page(9001, 40));
    // An 8-bit page whose colour table is not grey: its indices are its pixels.
    fromMat("inverted table", Page(120, 90));
    // The colour table follows the 40-byte header with four bytes per entry. Entry i gets 255 - i
    // in its three colour bytes, so index 0 stands for white, and a reader that ignores the table
    // can be told from one that applies it.
    for (int i = 0; i < 256; ++i)
        dibs.back().second[40 + 4 * i] = dibs.back().second[40 + 4 * i + 1] =
            dibs.back().second[40 + 4 * i + 2] = static_cast<unsigned char>(255 - i);
    // Black and white, 37 x 9.
    {
        // The header takes 40 bytes and the two table entries 8. A row of 37 bits is padded to a
        // multiple of 32 bits, thus 64 bits or 8 bytes, and there are 9 rows: 120 bytes in all.
        std::vector<unsigned char> dib(40 + 8 + 8 * 9);
        BITMAPINFOHEADER head;
        head.biSize = 40;
        head.biWidth = 37;
        head.biHeight = 9;
        head.biPlanes = 1;
        head.biBitCount = 1;
        std::memcpy(dib.data(), &head, sizeof head);
        // The second table entry becomes white; the first stays at the zeros of the vector and is
        // black.
        dib[44] = dib[45] = dib[46] = 255;
        for (std::size_t i = 48; i < dib.size(); ++i)
            dib[i] = static_cast<unsigned char>(i * 37 + 11);
        dibs.emplace_back("black and white", dib);
    }
    for (const auto& [what, dib] : dibs) {
        ASSERT_EQ(f.view.LoadDIB(dib.data()), 1) << what;
        CGxImage& loaded = *f.view.GetImage();
        // Cloned because the image is released before the comparison.
        const cv::Mat mat = loaded.getMat().clone();
        const cv::Mat rows = CGxImage::imageAreaToMat(&loaded);
        const auto shape = std::make_tuple(loaded.getWidth(), loaded.getHeight(), loaded.getBytesPerLine(),
                                           loaded.bitCount, loaded.threshold, loaded.getState());
        ASSERT_EQ(f.view.SaveImageFile(f.Path("page.tif"), 80), 1) << what;
        // Released first, so that the page examined next can only come from the file.
        f.view.ReleaseImage();
        ASSERT_EQ(f.view.LoadImageFile(f.Path("page.tif")), 1) << what;
        CGxImage& back = *f.view.GetImage();
        EXPECT_EQ(std::make_tuple(back.getWidth(), back.getHeight(), back.getBytesPerLine(), back.bitCount,
                                  back.threshold, back.getState()),
                  shape)
            << what;
        // The type is checked before the norm, since cv::norm needs two matrices of equal size and
        // type.
        EXPECT_EQ(back.getMat().type(), mat.type()) << what;
        EXPECT_EQ(cv::norm(back.getMat(), mat, cv::NORM_INF), 0) << what;
        EXPECT_EQ(cv::norm(CGxImage::imageAreaToMat(&back), rows, cv::NORM_INF), 0) << what;
    }
}

TEST_F(AppTest, ScrambledReaderErrors) {
    Fixture f;
    // The stream is a temporary that closes at the end of its statement, so the content is on disk
    // before the reader opens the path.
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(f.Path(name), std::ios::binary) << content;
        return f.Path(name);
    };
    CMyImageViewCtrl reader;
    reader.m_scrambled = true;
    struct Case {
        std::string content;
        int expected;
    };
    // The fifth byte is the length of the name. In the second case it is 20 and uses up the whole
    // file, leaving an empty payload; in the third it is 64 with only 30 bytes behind it; the last
    // case has the wrong marker.
    const Case cases[] = {
        {std::string(24, 'x').replace(0, 4, "[qv]"), -2},             // 24 bytes: too short whatever it holds
        {"[qv]" + std::string(1, '\x14') + std::string(20, 'n'), -5}, // 25 bytes reach the decoder
        {"[qv]" + std::string(1, '\x40') + std::string(30, 'n'), -2}, // name runs past the end
        {"[qx]" + std::string(40, 'n'), -3},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(reader.LoadImageFile(write("bad" + std::to_string(i), cases[i].content)), cases[i].expected)
            << i;
    EXPECT_EQ(reader.LoadImageFile(f.Path("none.jpg")), -1);

    // Written with another image key: the payload decodes to nothing usable.
    f.Load(Page(64, 48));
    f.view.m_scrambled = true;
    f.view.SetImageKey("one key");
    ASSERT_EQ(f.view.SaveImageFile(f.Path("k.jpg"), "k.jpg", 80), 1);
    // A wrong key is not recognised as such: the file's structure is intact, so the failure
    // appears only when the payload is decoded, with the same -5 as an empty payload.
    reader.SetImageKey("another key");
    EXPECT_EQ(reader.LoadImageFile(f.Path("k.jpg")), -5);
    EXPECT_EQ(reader.GetImage(), nullptr);
}

TEST_F(AppTest, ScannerBlocksAreCheckedBeforeLoading) {
    Fixture f;
    const cv::Mat page = Page(50, 40);
    std::unique_ptr<unsigned char[]> dib(CGxImage::matToDIB(page));
    // A header of 40 bytes, 256 table entries of four bytes, and 40 rows of 50 pixels padded to 52
    // make 3144 bytes.
    const size_t size = 40 + 1024 + 52 * 40;
    void* block = GlobalAlloc(size);
    std::memcpy(GlobalLock(block), dib.get(), size);
    GlobalUnlock(block);
    EXPECT_EQ(f.view.LoadDIBHandle(block), 1);
    EXPECT_EQ(f.view.GetImage()->getWidth(), 50);
    EXPECT_GT(f.view.GetImage()->threshold, 0);
    // The test still owns the block after loading and frees it itself.
    GlobalFree(block);

    // Half is 1572 bytes: the header and the table are complete, but only 508 of the 2080 pixel
    // bytes are there. The header therefore looks right and only the size of the block gives the
    // cut away.
    void* cut = GlobalAlloc(size / 2);
    std::memcpy(GlobalLock(cut), dib.get(), size / 2);
    GlobalUnlock(cut);
    CGxImage* kept = f.view.GetImage();
    EXPECT_EQ(f.view.LoadDIBHandle(cut), -1);
    // A refused block must leave the page loaded before in place.
    EXPECT_EQ(f.view.GetImage(), kept);
    GlobalFree(cut);
}

TEST_F(AppTest, RubberBandReportsImageCoordinatesAndTogglesOff) {
    Fixture f(240, 180);
    f.Load(Page(600, 400));
    f.view.m_fitMode = 0;
    f.view.SetZoom(0.5, 0.5); // 300 x 200 shown, both bars
    f.view.OnHScroll(ui::SB_THUMBTRACK, 30);
    // Taken after zooming and scrolling, so that later differences come from the band alone.
    const QImage clean = f.view.m_surface.Image();
    Calls calls;
    f.view.m_user = &calls;
    f.view.m_onSelection = [](void* u, int l, int t, int r, int b) {
        static_cast<Calls*>(u)->selections.push_back({l, t, r, b});
    };
    f.view.m_onDragEnd = [](void* u, int x1, int y1, int x2, int y2) {
        static_cast<Calls*>(u)->dragEnds.push_back({x1, y1, x2, y2});
    };
    QWidget* w = f.view.GetWindow();
    // Client points, inside the window's edge.
    const auto At = [](int x, int y) {
        return QPoint(x + ui::UiSurfaceView::kEdge, y + ui::UiSurfaceView::kEdge);
    };
    QTest::mousePress(w, Qt::LeftButton, {}, At(50, 60));
    QTest::mouseMove(w, At(20, 90));
    QTest::mouseMove(w, At(10, 100));
    QTest::mouseRelease(w, Qt::LeftButton, {}, At(10, 100));
    // Surface points (80, 60) and (40, 100) at zoom 0.5.
    ASSERT_EQ(calls.selections.size(), 2u);
    // Client x 50 plus the scroll of 30 is surface x 80, divided by 0.5 image x 160. The selection
    // arrives once for each of the two moves, with its corners ordered from left to right and top
    // to bottom.
    EXPECT_EQ(calls.selections.back(), (std::array<int, 4>{80, 120, 160, 200}));
    ASSERT_EQ(calls.dragEnds.size(), 1u);
    // The end of a drag keeps its direction: the point pressed comes first and the point released
    // second, so here x runs from 160 down to 80.
    EXPECT_EQ(calls.dragEnds[0], (std::array<int, 4>{160, 120, 80, 200}));
    EXPECT_TRUE(f.view.m_bandShown);
    EXPECT_NE(f.view.m_surface.Image(), clean);
    // The next press takes the band away: the surface is the page again.
    QTest::mousePress(w, Qt::LeftButton, {}, At(5, 5));
    EXPECT_EQ(f.view.m_surface.Image(), clean);
    // A release without a drag still reports, from the last band start.
    f.view.m_dragging = false;
    QTest::mouseRelease(w, Qt::LeftButton, {}, At(7, 9));
    // The press at (5, 5) gives (5 + 30) / 0.5 = 70 and 5 / 0.5 = 10; the release at (7, 9) gives
    // 74 and 18 in the same way.
    EXPECT_EQ(calls.dragEnds.back(), (std::array<int, 4>{70, 10, 74, 18}));
}

TEST_F(AppTest, ResultDrawingThroughTheDrawTarget) {
    Fixture f;
    f.Load(Page(300, 200));
    f.view.m_fitMode = 0;
    f.view.SetZoom(0.5, 0.5);
    const QImage clean = f.view.m_surface.Image();
    // Drawn through the interface, in image coordinates, as a caller that knows only the draw
    // target would do.
    TImageDrawTarget& target = f.view;
    target.DrawImageRect(20, 20, 200, 120, TImageDrawTarget::R2_NOTXORPEN);
    target.DrawImageLine(0, 0, 299, 199, TImageDrawTarget::R2_NOTXORPEN);
    target.InvalidateView();
    // Scaled to the surface: the corner (20, 20) lands on (10, 10).
    EXPECT_NE(f.view.m_surface.Pixel(10, 30), ui::UiColor(clean.pixel(10, 30) & 0xFFFFFF));
    // Under R2_NOTXORPEN a second drawing of the same shape restores the pixels, and the order of
    // the shapes does not matter.
    target.DrawImageLine(0, 0, 299, 199, TImageDrawTarget::R2_NOTXORPEN);
    target.DrawImageRect(20, 20, 200, 120, TImageDrawTarget::R2_NOTXORPEN);
    EXPECT_EQ(f.view.m_surface.Image(), clean);
}

} // namespace

namespace {

TEST_F(AppTest, LoadAndReleaseFromAWorkerAreRefusedAndLeaveTheImage) {
    std::mutex mutex;
    std::vector<std::string> failures;
    // Replaces the handler that would fail the test, because the refusals are expected here. It
    // may be called on the worker thread, hence the lock around the list.
    ui::UiTestDriver::Instance().SetFailureHandler([&](const std::string& text) {
        std::lock_guard lock(mutex);
        failures.push_back(text);
    });
    Fixture f;
    // The file is a valid picture, so the -1 below comes from the calling thread and not from the
    // file.
    ASSERT_TRUE(cv::imwrite(f.Path("p.png"), Page(60, 40)));
    f.Load(Page(120, 90));
    int loaded = 0;
    std::thread worker([&] {
        loaded = f.view.LoadImageFile(f.Path("p.png"));
        f.view.ReleaseImage();
    });
    // The results are read only after the join, when the worker can no longer write them.
    worker.join();
    EXPECT_EQ(loaded, -1);
    ASSERT_NE(f.view.GetImage(), nullptr);
    // The width is still 120 and not the file's 60, so neither call touched the image.
    EXPECT_EQ(f.view.GetImage()->getWidth(), 120);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("CGxImageView::LoadImageFile"), std::string::npos);
    EXPECT_NE(failures[1].find("CGxImageView::ReleaseImage"), std::string::npos);
}

} // namespace
