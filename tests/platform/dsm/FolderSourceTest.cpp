// The folder source and the manager's own calls (chooser, default source, status).
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "tests/platform/dsm/DsmHarness.h"
#include "tests/support/DeclaredSizeJpeg.h"

using namespace dsmtest;

namespace {

const std::string kFolder = "图片文件夹";

// A grey sheet whose width tells which file it came from.
void writeSheet(const fs::path& file, int width, int height = 30) {
    cv::Mat sheet(height, width, CV_8UC1, cv::Scalar(200));
    sheet.row(0).setTo(0); // the top row is black
    ASSERT_TRUE(cv::imwrite(file.string(), sheet));
}

struct FolderRun {
    Scratch scratch;
    Manager dsm;
    fs::path folder = scratch.root() / "sheets";

    FolderRun() {
        fs::create_directories(folder);
        scratch.writeSettings("folder=" + folder.string() + "\n");
    }
    void openFolderSource() {
        dsm.open();
        ASSERT_EQ(dsm.openSource(kFolder), TWRC_SUCCESS) << dsm.condition();
    }
};

// The source's text of its last failure, read and freed as the scanner layer does.
std::string failureText(Manager& dsm) {
    TW_STATUSUTF8 status{};
    EXPECT_EQ(dsm.call(&dsm.source, DG_CONTROL, DAT_STATUSUTF8, MSG_GET, &status), TWRC_SUCCESS);
    if (!status.UTF8string)
        return {};
    std::string text(static_cast<const char*>(GlobalLock(status.UTF8string)));
    EXPECT_EQ(status.Size, text.size() + 1);
    GlobalUnlock(status.UTF8string);
    GlobalFree(status.UTF8string);
    return text;
}

// The peak memory of the process so far, in kB.
long peakKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace

// With the folder source remembered, the default and the opening of it ask SANE for nothing; the
// chooser shows at once what is known and gets the devices as the listing ends. (First in the
// file: no test before it in the process has listed the devices.)
TEST(Manager, TheFolderSourceOpensWithoutAListingAndTheChooserGrows) {
    Scratch scratch;
    scratch.writeSettings("folder=" + scratch.root().string() + "\ndefault=" + kFolder + "\n");
    Manager dsm;
    dsm.open();
    TW_IDENTITY identity{};
    ASSERT_EQ(dsm.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_SUCCESS);
    EXPECT_EQ(identity.ProductName, kFolder);
    ASSERT_EQ(dsm.openSource(kFolder), TWRC_SUCCESS);
    EXPECT_EQ(dsm.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &dsm.source), TWRC_SUCCESS);

    dsm.chooseAnswer = 0;
    ASSERT_EQ(dsm.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_SUCCESS);
    EXPECT_EQ(dsm.firstOffered, std::vector<std::string>{kFolder});
    EXPECT_EQ(dsm.offered, (std::vector<std::string>{"test:0", kFolder}));
    EXPECT_STREQ(identity.ProductName, "test:0") << "the index counts in the grown list";

    // The next chooser opens with the devices of the last listing.
    dsm.chooseAnswer = -1;
    EXPECT_EQ(dsm.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_EQ(dsm.firstOffered, (std::vector<std::string>{"test:0", kFolder}));
}

TEST(FolderSource, DeliversImageFilesInNameOrder) {
    FolderRun run;
    // Written out of order, in several formats, with a file that is no image.
    writeSheet(run.folder / "sheet-03.jpg", 13);
    writeSheet(run.folder / "sheet-01.png", 11);
    writeSheet(run.folder / "sheet-05.tif", 15);
    writeSheet(run.folder / "sheet-02.bmp", 12);
    writeSheet(run.folder / "sheet-04.PNG", 14);
    std::ofstream(run.folder / "notes.txt") << "not a page";
    fs::create_directories(run.folder / "sub.png");
    // The BMP records 300 dpi (11811 pixels per metre).
    {
        std::fstream bmp(run.folder / "sheet-02.bmp", std::ios::in | std::ios::out | std::ios::binary);
        const int32_t ppm = 11811;
        bmp.seekp(38);
        bmp.write(reinterpret_cast<const char*>(&ppm), 4);
        bmp.write(reinterpret_cast<const char*>(&ppm), 4);
    }
    run.openFolderSource();
    ASSERT_EQ(run.dsm.setCap(ICAP_XRESOLUTION, 150), TWRC_SUCCESS);
    ASSERT_EQ(run.dsm.setCap(ICAP_YRESOLUTION, 150), TWRC_SUCCESS);
    ASSERT_EQ(run.dsm.enable(), TWRC_SUCCESS);
    std::vector<Manager::Page> pages;
    EXPECT_EQ(run.dsm.transferAll(pages), TWRC_SUCCESS);
    ASSERT_EQ(pages.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const BITMAPINFOHEADER h = pages[i].header();
        EXPECT_EQ(h.biWidth, 11 + i) << "page " << i;
        EXPECT_EQ(h.biHeight, 30);
        EXPECT_EQ(h.biBitCount, 8);
        // Bottom-up: the black top row is the last line of the DIB.
        const std::size_t pixels = 40 + 1024;
        const std::size_t stride = dibStride(h.biWidth, 8);
        EXPECT_EQ(pages[i].dib[pixels + stride * 29], 0) << "page " << i;
        EXPECT_GT(pages[i].dib[pixels], 150) << "page " << i;
        // A file's own resolution, else the one the source was set to.
        EXPECT_EQ(pages[i].info.XResolution.Whole, i == 1 ? 300 : 150) << "page " << i;
    }
}

TEST(FolderSource, PixelTypeConvertsThePages) {
    FolderRun run;
    cv::Mat sheet(2, 10, CV_8UC3, cv::Scalar(255, 255, 255));
    sheet.at<cv::Vec3b>(0, 0) = {0, 0, 0};
    sheet.at<cv::Vec3b>(0, 9) = {0, 0, 0};
    sheet.at<cv::Vec3b>(1, 1) = {255, 0, 0}; // blue
    ASSERT_TRUE(cv::imwrite((run.folder / "a.png").string(), sheet));
    run.openFolderSource();

    struct Case {
        int pixelType;
        int bits;
        uint32_t colours;
    } cases[] = {{TWPT_BW, 1, 2}, {TWPT_GRAY, 8, 256}, {TWPT_RGB, 24, 0}};
    TW_USERINTERFACE ui{};
    for (const Case& c : cases) {
        ASSERT_EQ(run.dsm.setCap(ICAP_PIXELTYPE, c.pixelType), TWRC_SUCCESS);
        ASSERT_EQ(run.dsm.enable(), TWRC_SUCCESS);
        std::vector<Manager::Page> pages;
        EXPECT_EQ(run.dsm.transferAll(pages), TWRC_SUCCESS);
        ASSERT_EQ(pages.size(), 1u);
        const auto& dib = pages[0].dib;
        const BITMAPINFOHEADER h = pages[0].header();
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biClrUsed, c.colours);
        const std::size_t stride = dibStride(10, c.bits);
        ASSERT_EQ(dib.size(), 40 + 4 * c.colours + 2 * stride);
        const unsigned char* bottom = dib.data() + 40 + 4 * c.colours; // image row 1
        const unsigned char* top = bottom + stride;                    // image row 0
        if (c.bits == 1) {
            // Lines of 4 bytes; set bits are white, pixels 8 and 9 in the second byte's top bits.
            EXPECT_EQ(stride, 4u);
            EXPECT_EQ(top[0], 0x7F);
            EXPECT_EQ(top[1], 0x80);
            EXPECT_EQ(dib[40 + 4], 255); // the table's second entry is white
        } else if (c.bits == 8) {
            EXPECT_EQ(top[0], 0);
            EXPECT_EQ(top[9], 0);
            EXPECT_EQ(bottom[0], 255);
        } else {
            EXPECT_EQ(bottom[3], 255); // blue, green, red order
            EXPECT_EQ(bottom[4], 0);
            EXPECT_EQ(bottom[5], 0);
        }
        ASSERT_EQ(run.dsm.call(&run.dsm.source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui),
                  TWRC_SUCCESS);
    }
}

TEST(FolderSource, CountEmptyFolderBadFileAndRefusedFilter) {
    FolderRun run;
    run.openFolderSource();
    TW_USERINTERFACE ui{};
    TW_IMAGEINFO info{};

    // An empty folder is an empty feeder.
    ASSERT_EQ(run.dsm.enable(), TWRC_SUCCESS);
    EXPECT_EQ(run.dsm.call(&run.dsm.source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(run.dsm.condition(&run.dsm.source), TWCC_NOMEDIA);
    ASSERT_EQ(run.dsm.call(&run.dsm.source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);

    // The transfer count stops the run early; the next run starts from the first file again.
    for (int i = 0; i < 4; ++i)
        writeSheet(run.folder / ("p" + std::to_string(i) + ".png"), 20 + i);
    ASSERT_EQ(run.dsm.setCap(CAP_XFERCOUNT, 2, TWTY_INT16), TWRC_SUCCESS);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(run.dsm.enable(), TWRC_SUCCESS);
        std::vector<Manager::Page> pages;
        EXPECT_EQ(run.dsm.transferAll(pages), TWRC_SUCCESS);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0].header().biWidth, 20);
        ASSERT_EQ(run.dsm.call(&run.dsm.source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui),
                  TWRC_SUCCESS);
    }

    // A file that does not decode stops the run at that page.
    std::ofstream(run.folder / "p1.png", std::ios::trunc) << "garbage";
    ASSERT_EQ(run.dsm.setCap(CAP_XFERCOUNT, -1, TWTY_INT16), TWRC_SUCCESS);
    ASSERT_EQ(run.dsm.enable(), TWRC_SUCCESS);
    std::vector<Manager::Page> pages;
    EXPECT_EQ(run.dsm.transferAll(pages), TWRC_FAILURE);
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(run.dsm.condition(&run.dsm.source), TWCC_OPERATIONERROR);
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(run.dsm.call(&run.dsm.source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    ASSERT_EQ(run.dsm.call(&run.dsm.source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);

    // No colour drop-out here.
    EXPECT_EQ(run.dsm.setCap(ICAP_FILTER, TWFT_RED), TWRC_FAILURE);
    EXPECT_EQ(run.dsm.condition(&run.dsm.source), TWCC_BADCAP);
}

TEST(FolderSource, MissingFolderCannotBeOpened) {
    Scratch scratch;
    scratch.writeSettings("folder=" + (scratch.root() / "nowhere").string() + "\n");
    Manager dsm;
    dsm.open();
    EXPECT_EQ(dsm.openSource(kFolder), TWRC_FAILURE);
    EXPECT_EQ(dsm.condition(), TWCC_NODS);
    EXPECT_EQ(dsm.openSource("no such source"), TWRC_FAILURE);
    EXPECT_EQ(dsm.condition(), TWCC_NODS);
}

TEST(Manager, ChooserCancelKeepsTheIdentityAndAChoiceBecomesTheDefault) {
    Scratch scratch;
    Manager dsm;
    dsm.open();
    TW_IDENTITY identity{};
    std::strcpy(identity.ProductName, "test:0");
    dsm.chooseAnswer = -1;
    EXPECT_EQ(dsm.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_STREQ(identity.ProductName, "test:0");
    EXPECT_EQ(dsm.offered, (std::vector<std::string>{"test:0", kFolder}));

    dsm.chooseAnswer = 1;
    ASSERT_EQ(dsm.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_SUCCESS);
    EXPECT_EQ(identity.ProductName, kFolder);
    EXPECT_NE(scratch.readSettings().find("default=" + kFolder), std::string::npos);

    // Remembered for every later opening, also by another application.
    Manager other;
    other.open();
    EXPECT_NE(other.app.Id, dsm.app.Id);
    TW_IDENTITY fallback{};
    ASSERT_EQ(other.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &fallback), TWRC_SUCCESS);
    EXPECT_EQ(fallback.ProductName, kFolder);
    const TW_UINT32 groups = fallback.SupportedGroups;
    EXPECT_EQ(groups, DG_CONTROL | DG_IMAGE);
}

// A file that cannot be read as an image ends the run at its page, and the source's failure text
// names the file, which stays in the folder.
TEST(FolderSource, UnreadableFileEndsTheRunNamingIt) {
    std::vector<unsigned char> png;
    ASSERT_TRUE(cv::imencode(".png", cv::Mat(40, 40, CV_8UC1, cv::Scalar(90)), png));
    const std::string halfPng(png.begin(), png.begin() + png.size() / 2);
    const std::pair<std::string, const char*> cases[] = {
        {"", "文件是空的"}, {"not an image", "不是可读的图片"}, {halfPng, "不是可读的图片"}};
    for (const auto& [bytes, why] : cases) {
        FolderRun run;
        writeSheet(run.folder / "p1.png", 21);
        std::ofstream(run.folder / "p2.png", std::ios::binary) << bytes;
        writeSheet(run.folder / "p3.png", 23);
        run.openFolderSource();
        ASSERT_EQ(run.dsm.enable(), TWRC_SUCCESS);
        std::vector<Manager::Page> pages;
        EXPECT_EQ(run.dsm.transferAll(pages), TWRC_FAILURE) << why;
        EXPECT_EQ(pages.size(), 1u) << why;
        EXPECT_EQ(failureText(run.dsm),
                  "无法读取扫描的图片文件:" + (run.folder / "p2.png").string() + "(" + why + ")");
        EXPECT_EQ(run.dsm.condition(&run.dsm.source), TWCC_OPERATIONERROR);
        EXPECT_TRUE(fs::exists(run.folder / "p2.png"));
        // The next call starts without the failure.
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(run.dsm.call(&run.dsm.source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending),
                  TWRC_SUCCESS);
        EXPECT_EQ(failureText(run.dsm), "");
    }
}

// A JPEG of a few hundred bytes whose header declares 30000 x 30000 pixels is not decoded: it comes
// as a small page that names it, and the run goes on to the next file.
TEST(FolderSource, ImageDeclaringTooManyPixelsComesAsAPageNamingIt) {
    FolderRun run;
    const std::vector<unsigned char> jpeg = DeclaredSizeJpeg(30000, 30000);
    ASSERT_FALSE(jpeg.empty());
    ASSERT_LT(jpeg.size(), 1000u);
    std::ofstream(run.folder / "p2.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    writeSheet(run.folder / "p1.png", 21);
    writeSheet(run.folder / "p3.png", 23);
    run.openFolderSource();
    ASSERT_EQ(run.dsm.enable(), TWRC_SUCCESS);
    const long before = peakKb();
    std::vector<Manager::Page> pages;
    EXPECT_EQ(run.dsm.transferAll(pages), TWRC_SUCCESS);
    EXPECT_LT(peakKb() - before, 300 * 1024);
    ASSERT_EQ(pages.size(), 3u);
    const BITMAPINFOHEADER notice = pages[1].header();
    EXPECT_EQ(notice.biWidth, 827);
    EXPECT_EQ(std::abs(notice.biHeight), 1169);
    EXPECT_EQ(pages[1].info.XResolution.Whole, 100);
    // Drawn text on white.
    const std::size_t pixels = 40 + 1024;
    EXPECT_TRUE(std::any_of(pages[1].dib.begin() + pixels, pages[1].dib.end(),
                            [](unsigned char v) { return v < 64; }));
    EXPECT_EQ(pages[2].header().biWidth, 23);
    EXPECT_TRUE(fs::exists(run.folder / "p2.jpg"));
}
