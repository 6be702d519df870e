// The scanner layer over the real manager library: SANE's test device and the
// folder source, driven through a screen-like class, with the window layer's test
// driver answering the chooser and the message boxes.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/CTwain.h"
#include "common/CParam.h"
#include "image/TImageArea.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/win32/WinTypes.h"

namespace fs = std::filesystem;

namespace {

const std::string kFolderSource = "图片文件夹";

// A scanning screen as the screens are: set-up from settings in the hook, each
// page copied in the callback, "打开扫描仪失败" when the scan cannot start.
class ScanScreen : public CTwain {
public:
    struct Page {
        int tag = 0;
        TW_IMAGEINFO info{};
        std::vector<unsigned char> dib;
    };
    using CTwain::CTwain;

    ScanSetup setup;
    bool refuse = false;
    int hookCalls = 0;
    int skipFrom = -1; // ShouldTransfer answers 2 from this page on
    bool mayClose = true;
    std::vector<Page> pages;
    std::vector<std::string> events;

    int CanClose() override { return mayClose ? 1 : 0; }
    int BeforeAcquire() override {
        ++hookCalls;
        if (refuse)
            return 0;
        ApplyScanSetup(setup);
        return 1;
    }
    int ShouldTransfer(const TW_IMAGEINFO&) override {
        return skipFrom >= 0 && static_cast<int>(pages.size()) >= skipFrom ? 2 : 0;
    }
    void OnImageReceived(int tag, HGLOBAL bitmap, const TW_IMAGEINFO& info) override {
        const std::string n = std::to_string(pages.size());
        events.push_back("begin " + n);
        EXPECT_TRUE(ui::UiApp::IsUiThread());
        Page page;
        page.tag = tag;
        page.info = info;
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(bitmap));
        page.dib.assign(bytes, bytes + GlobalSize(bitmap));
        GlobalUnlock(bitmap);
        pages.push_back(std::move(page));
        // Screens show message boxes here, which run the event loop: the next page
        // must still wait for this callback to return.
        ui::UiApp::PumpFor(30);
        events.push_back("end " + n);
    }
    int Scan(int tag, int count) {
        if (Acquire(tag, count))
            return 1;
        ui::UiCommonDialogs::MessageBox("打开扫描仪失败");
        return 0;
    }
};

class CTwainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SANE reads its configuration folder once a process: only the test device.
        saneDir() = fs::temp_directory_path() / ("ctwain-sane-" + std::to_string(::getpid()));
        fs::create_directories(saneDir());
        std::ofstream(saneDir() / "dll.conf") << "test\n";
        std::ofstream(saneDir() / "test.conf") << "number_of_devices 1\n";
        setenv("SANE_CONFIG_DIR", saneDir().c_str(), 1);
        ui::UiApp::Ensure();
    }
    static void TearDownTestSuite() { fs::remove_all(saneDir()); }
    static fs::path& saneDir() {
        static fs::path dir;
        return dir;
    }

    void SetUp() override {
        root_ = fs::temp_directory_path() / ("ctwain-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "sheets");
        setenv("TESSAL_DSM", TESSAL_DSM_PATH, 1);
        setenv("TESSAL_DSM_CONFIG", (root_ / "dsm.ini").c_str(), 1);
        std::ofstream(root_ / "dsm.ini") << "folder=" << (root_ / "sheets").string() << "\n";
        auto& driver = ui::UiTestDriver::Instance();
        driver.Arm(true);
        driver.SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
        driver.TakeShownTexts();
    }
    void TearDown() override {
        ui::UiTestDriver::Instance().VerifyAndReset();
        ui::UiTestDriver::Instance().SetFailureHandler({});
        fs::remove_all(root_);
    }

    // Sheets rendered as a scanner would give them: white paper, a black frame, a
    // title and filled boxes; their widths tell them apart.
    void renderSheets(int count) {
        for (int i = 0; i < count; ++i) {
            cv::Mat sheet(300, 200 + i, CV_8UC1, cv::Scalar(255));
            cv::rectangle(sheet, {10, 10}, {sheet.cols - 11, sheet.rows - 11}, cv::Scalar(0), 3);
            cv::putText(sheet, "Sheet " + std::to_string(i + 1), {30, 50}, cv::FONT_HERSHEY_SIMPLEX, 0.8,
                        cv::Scalar(0), 2);
            cv::rectangle(sheet, {30 + 20 * i, 100}, {45 + 20 * i, 110}, cv::Scalar(0), cv::FILLED);
            // Names that sort differently from the writing order.
            ASSERT_TRUE(cv::imwrite(
                (root_ / "sheets" / ("sheet-" + std::to_string(count - i) + ".png")).string(), sheet));
        }
    }
    void chooseFolderSource(ScanScreen& screen) {
        ui::UiTestDriver::Instance().ExpectChoice(1); // the folder source follows the test device
        ASSERT_EQ(screen.SelectSource(), 1);
        ASSERT_EQ(std::string(screen.SourceIdentity().ProductName), kFolderSource);
    }

    QWidget window_;
    fs::path root_;
};

BITMAPINFOHEADER headerOf(const ScanScreen::Page& page) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, page.dib.data(), sizeof h);
    return h;
}

} // namespace

TEST_F(CTwainTest, TestDeviceGivesThreeGreyPagesAt200Dpi) {
    ScanScreen screen{ui::UiWnd(&window_)};
    ASSERT_TRUE(screen.IsManagerOpen());
    screen.setup.setPixelType = true;
    screen.setup.pixelType = 1;
    screen.setup.setResolution = true;
    screen.setup.x = screen.setup.y = 200;

    ASSERT_EQ(screen.Scan(7, 3), 1);
    EXPECT_EQ(std::string(screen.SourceIdentity().ProductName), "test:0"); // the default source
    ASSERT_EQ(screen.pages.size(), 3u);
    for (const ScanScreen::Page& page : screen.pages) {
        EXPECT_EQ(page.tag, 7);
        const BITMAPINFOHEADER h = headerOf(page);
        EXPECT_EQ(h.biBitCount, 8);
        EXPECT_NEAR(h.biWidth, 80 / 25.4 * 200, 2); // the device's 80 x 100 mm
        EXPECT_NEAR(h.biHeight, 100 / 25.4 * 200, 2);
        EXPECT_EQ(page.info.XResolution.Whole, 200);
        const std::size_t stride = (h.biWidth + 3) / 4 * 4;
        EXPECT_EQ(page.dib.size(), 40 + 1024 + stride * h.biHeight);
        // The image core reads it as it is.
        std::vector<unsigned char> dib = page.dib;
        TImageArea image(dib.data());
        EXPECT_EQ(image.getWidth(), h.biWidth);
        EXPECT_EQ(image.getHeight(), h.biHeight);
    }
    EXPECT_FALSE(screen.IsSourceOpen()); // closed after the last page
    EXPECT_TRUE(ui::UiTestDriver::Instance().TakeShownTexts().empty());
}

TEST_F(CTwainTest, FolderOfFiveSheetsComesPageByPageInNameOrder) {
    renderSheets(5);
    ScanScreen screen{ui::UiWnd(&window_)};
    chooseFolderSource(screen);
    ASSERT_EQ(screen.Scan(1, -1), 1);
    ASSERT_EQ(screen.pages.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(headerOf(screen.pages[i]).biWidth, 204 - i) << "page " << i; // sheet-1 .. sheet-5
    const std::vector<std::string> serial{"begin 0", "end 0",   "begin 1", "end 1",   "begin 2",
                                          "end 2",   "begin 3", "end 3",   "begin 4", "end 4"};
    EXPECT_EQ(screen.events, serial);
    EXPECT_FALSE(screen.IsSourceOpen());
}

TEST_F(CTwainTest, RefusingSetUpHookGivesNoAcquisition) {
    renderSheets(2);
    ScanScreen screen{ui::UiWnd(&window_)};
    chooseFolderSource(screen);
    screen.refuse = true;
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "打开扫描仪失败");
    EXPECT_EQ(screen.Scan(1, -1), 0);
    EXPECT_EQ(screen.hookCalls, 1);
    EXPECT_TRUE(screen.pages.empty());
    EXPECT_FALSE(screen.IsSourceOpen());
}

TEST_F(CTwainTest, RefusedCapabilitiesAreReportedAndSetUpGoesOn) {
    ScanScreen screen{ui::UiWnd(&window_)};
    // The test device has neither black and white nor a colour drop-out.
    CParam::CHK_RGB = 1;
    CParam::scolortype = 0;
    CParam::CHK_RESOLUTION = 1;
    CParam::SIZEX = 50.7f;
    CParam::SIZEY = 50.2f;
    CParam::CHK_FILTER = 1;
    CParam::sfiltercolor = 0;
    CParam::SCANTYPE = 0;
    CParam::SHOWUI = 0;
    screen.setup = CTwain::ScanSetupFromSettings();
    auto& driver = ui::UiTestDriver::Instance();
    driver.ExpectMessageBox(ui::IDOK, "设置黑白扫描失败");
    driver.ExpectMessageBox(ui::IDOK, "设置滤红失败");
    ASSERT_EQ(screen.Scan(3, 1), 1);
    EXPECT_EQ(driver.TakeShownTexts(), (std::vector<std::string>{"设置黑白扫描失败", "设置滤红失败"}));
    ASSERT_EQ(screen.pages.size(), 1u);
    EXPECT_EQ(screen.pages[0].info.XResolution.Whole, 50);
}

TEST_F(CTwainTest, CancelledOrFailedTransferEndsTheAcquisition) {
    renderSheets(4);
    std::ofstream(root_ / "sheets" / "sheet-3.png", std::ios::trunc) << "not an image";
    {
        // The third file does not decode: two pages, then the run ends, and its end names the
        // file, which stays where it was.
        ScanScreen screen{ui::UiWnd(&window_)};
        chooseFolderSource(screen);
        const std::string bad = (root_ / "sheets" / "sheet-3.png").string();
        ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, bad);
        ASSERT_EQ(screen.Scan(1, -1), 1);
        EXPECT_EQ(ui::UiTestDriver::Instance().Pending(), 0u);
        EXPECT_EQ(screen.pages.size(), 2u);
        EXPECT_EQ(screen.SourceFailureText(), "无法读取扫描的图片文件:" + bad + "(不是可读的图片)");
        EXPECT_TRUE(fs::exists(bad));
        EXPECT_FALSE(screen.IsSourceOpen());
    }
    {
        // The screen cancels the pending pages after the first.
        ScanScreen screen{ui::UiWnd(&window_)};
        screen.skipFrom = 1;
        ASSERT_EQ(screen.OpenSource(), 1); // the folder source is the default now
        ASSERT_EQ(screen.Scan(1, -1), 1);
        EXPECT_EQ(screen.pages.size(), 1u);
        EXPECT_FALSE(screen.IsSourceOpen());
        // A screen that keeps its source open still gets its acquisition ended,
        // and scans again with the same source.
        screen.mayClose = false;
        screen.pages.clear();
        ASSERT_EQ(screen.Scan(1, -1), 1);
        EXPECT_EQ(screen.pages.size(), 1u);
        EXPECT_TRUE(screen.IsSourceOpen());
        screen.skipFrom = -1;
        ASSERT_EQ(screen.Scan(1, 2), 1);
        EXPECT_EQ(screen.pages.size(), 3u);
    }
}

TEST_F(CTwainTest, CancelledChooserKeepsTheSource) {
    ScanScreen screen{ui::UiWnd(&window_)};
    ASSERT_EQ(screen.SelectDefaultSource(), 1);
    ui::UiTestDriver::Instance().ExpectChoice(std::nullopt);
    EXPECT_EQ(screen.SelectSource(), 0);
    EXPECT_TRUE(screen.IsSourceSelected());
    EXPECT_EQ(std::string(screen.SourceIdentity().ProductName), "test:0");

    // A chosen source handed to another screen is used at its next opening.
    chooseFolderSource(screen);
    ScanScreen other{ui::UiWnd(&window_)};
    ASSERT_EQ(other.SelectDefaultSource(), 1);
    TW_IDENTITY test = other.SourceIdentity();
    std::strcpy(test.ProductName, "test:0");
    other.SetSourceIdentity(test);
    ASSERT_EQ(other.OpenSource(), 1);
    EXPECT_EQ(std::string(other.SourceIdentity().ProductName), "test:0");
}

TEST_F(CTwainTest, MissingManagerLibraryMeansNoScanning) {
    setenv("TESSAL_DSM", (root_ / "missing" / DSM_LIBRARY_NAME).c_str(), 1);
    ScanScreen screen;
    EXPECT_EQ(screen.OpenSourceManager(ui::UiWnd(&window_)), 0);
    EXPECT_FALSE(screen.IsDriverLoaded());
    EXPECT_EQ(screen.SelectSource(), 0);
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "打开扫描仪失败");
    EXPECT_EQ(screen.Scan(1, -1), 0);
    EXPECT_EQ(screen.ReturnCode(), TWRC_FAILURE);
    // Not a window: nothing is loaded either.
    setenv("TESSAL_DSM", TESSAL_DSM_PATH, 1);
    EXPECT_EQ(screen.OpenSourceManager(ui::UiWnd()), 0);
}
