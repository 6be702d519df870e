#include "ScanViewToolsFixture.h"

#include "common/CUtils.h"
#include "scan_room/DirectUploadFiles.h"
#include "tests/app/ReadOnlyFolder.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;
using ui::UiTestInput;

// A file of n bytes, each the byte fill, with its folders.
void WriteFile(const std::string& path, std::size_t n, char fill) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(n, fill);
}

std::string PagePath(const std::string& storageNo, int page) {
    return CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", storageNo, std::to_string(page));
}

std::string BlockPath(const std::string& ext, const std::string& storageNo, const std::string& dth) {
    return CUtils::MakeCardImageFilePath(CParam::PICDIR.get(), ext, 2026, "01", storageNo, dth, 1);
}

class Uploads : public ScanViewToolsTest {
protected:
    void SetUp() override {
        ScanViewToolsTest::SetUp();
        // Question 1 on page 1 kept as PNG, question 2 on page 2 in the image type.
        ServeClips({{"1", "1", "1", "10", "10", "60", "40", "0", "png"},
                    {"2", "1", "2", "10", "10", "60", "40", "0", "jpg"}});
        server->Script("/suploadksdtk", peers::Reply().Int(1).Text(""));
        server->Script("/suploadkspic", peers::Reply().Int(1).Text(""));
    }
    CScanView* OpenWithRows() {
        CScanView* view = OpenScreen();
        if (view == nullptr)
            return nullptr;
        AddRow(view, "T01", "", "A,B", "26070001");
        AddRow(view, "T02", "", "", "26070002");
        AddRow(view, "T03", "", "C,D", "26070003");
        server->ClearRequests();
        return view;
    }
};

// F6 sends the selected examinee's pages in page order and then the blocks in definition order,
// each with its exact bytes; a block kept as PNG goes under a name in the image type.
TEST_F(Uploads, DirectUploadSendsPagesThenBlocks) {
    WriteFile(PagePath("26070001", 1), 101, 'a');
    WriteFile(PagePath("26070001", 2), 202, 'b');
    WriteFile(BlockPath(".png", "26070001", "1"), 33, 'c');
    WriteFile(BlockPath(".jpg", "26070001", "2"), 44, 'd');
    CScanView* view = OpenWithRows();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->CropDefinitions().size(), 2u);

    UiTestInput::ClickRow(view->GetDlgItem(1034), 0);
    driver.ExpectMessageBox(ui::IDYES, "确实要保存直接上传所选考生:T01的答题卡吗?");
    driver.ExpectMessageBox(ui::IDOK, "直接上传考生图片成功,上传的考生图片数:4");
    QTest::keyClick(view->ExamineeList().Widget(), Qt::Key_F6);

    const auto sent = server->Requests("/suploadksdtk");
    ASSERT_EQ(sent.size(), 1u);
    auto in = sent[0].fields();
    EXPECT_EQ(in->Int(), 2026);
    EXPECT_EQ(in->Text(), "01");
    EXPECT_EQ(in->Text(), "26070001");
    const auto files = peers::ReadNamedFiles(*in);
    std::vector<std::pair<std::string, std::size_t>> got;
    for (const auto& [name, bytes] : files)
        got.emplace_back(name, bytes.size());
    const std::vector<std::pair<std::string, std::size_t>> want = {
        {"2026\\01\\dtk\\0000\\2607\\000026070001\\2026-01-000026070001-1.jpg", 101},
        {"2026\\01\\dtk\\0000\\2607\\000026070001\\2026-01-000026070001-2.jpg", 202},
        {"2026\\01\\0000\\2607\\000026070001\\2026-01-000026070001-1-1.jpg", 33},
        {"2026\\01\\0000\\2607\\000026070001\\2026-01-000026070001-2-1.jpg", 44},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(files[2].second, HttpBytes(33, 'c'));
}

// Every page and block must be there: a missing page 2 is named and nothing is sent; no row
// selected, No to the question and a refusal of the server show their texts.
TEST_F(Uploads, DirectUploadRefusals) {
    WriteFile(PagePath("26070001", 1), 10, 'a');
    CScanView* view = OpenWithRows();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDOK, "请选择考生!");
    view->SendCommand(32818);
    UiTestInput::ClickRow(view->GetDlgItem(1034), 0);
    driver.ExpectMessageBox(ui::IDNO);
    view->SendCommand(32818);
    const std::string missing = PagePath("26070001", 2);
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "文件:" + missing + " 不存在!");
    view->SendCommand(32818);
    EXPECT_TRUE(server->Requests("/suploadksdtk").empty());
    EXPECT_FALSE(fs::exists(missing));

    WriteFile(missing, 10, 'b');
    WriteFile(BlockPath(".png", "26070001", "1"), 10, 'c');
    WriteFile(BlockPath(".jpg", "26070001", "2"), 10, 'd');
    server->Script("/suploadksdtk", peers::MakeFailure(-3, "考生不存在"));
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "考生不存在");
    view->SendCommand(32818);
    EXPECT_EQ(driver.TakeShownTexts().back(), "考生不存在");
}

// Gathering without a widget: no pages and no blocks gives no entry; a storage number that cannot
// name a folder is refused with its reason.
TEST(DirectUploadFiles, NothingToSendAndBadNumbers) {
    std::string error;
    std::vector<Sosfile> files;
    EXPECT_TRUE(
        DirectUploadFiles::Collect(error, "/nonexistent", ".jpg", 2026, "01", "26070001", 0, {}, files));
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(DirectUploadFiles::Collect(error, "/nonexistent", ".jpg", 2026, "01", "../x", 1, {}, files));
    EXPECT_NE(error.find("考生号"), std::string::npos);
}

// Marking sends one request with the storage numbers in list order, whatever their scan state,
// to the server also in the direct-database mode.
TEST_F(Uploads, MarksExamineesForTheUploadSystem) {
    CScanView* view = OpenWithRows();
    ASSERT_NE(view, nullptr);
    CParam::usehttp = 0;
    driver.ExpectMenu(32809);
    driver.ExpectMessageBox(ui::IDYES, "确实要所有考生的图片吗?");
    driver.ExpectMessageBox(ui::IDOK,
                            "操作成功!\n已把所有考生图片放入上传队列,\n稍后图片上传系统将上传该图片,\n"
                            "请确实图片上传系统正在运行");
    RightClickList(view);
    auto sent = server->Requests("/suploadkspic");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fields()->Texts(),
              (Texts{"scan01", "2026", "01", "3", "26070001", "26070002", "26070003"}));

    driver.ExpectMessageBox(ui::IDOK, "请选择要重新上传图片的考生!");
    view->SendCommand(32808);
    UiTestInput::ClickRow(view->GetDlgItem(1034), 1);
    server->Script("/suploadkspic", peers::MakeFailure(-1, "队列已满"));
    driver.ExpectMessageBox(ui::IDYES, "确实要重新上传考生:T02 的图片吗??");
    driver.ExpectMessageBox(ui::IDOK, "操作失败!\n队列已满");
    view->SendCommand(32808);
    sent = server->Requests("/suploadkspic");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].fields()->Texts(), (Texts{"scan01", "2026", "01", "1", "26070002"}));

    while (view->ExamineeList().GetItemCount() > 0)
        view->ExamineeList().DeleteItem(0);
    driver.ExpectMessageBox(ui::IDOK, "没有考生图片需要上传!");
    view->SendCommand(32809);
    EXPECT_EQ(server->Requests("/suploadkspic").size(), 2u);
}

// A stored page image of 200 x 150 with a dark square, as a scan leaves it.
void WritePage(const std::string& path) {
    cv::Mat page(150, 200, CV_8UC1, cv::Scalar(255));
    cv::rectangle(page, {20, 20}, {50, 40}, cv::Scalar(0), cv::FILLED);
    ASSERT_TRUE(cv::imwrite(path, page));
}

// Re-cropping every examinee rewrites each block from the stored pages and passes over pages never
// scanned; a folder that cannot be written stops the run at its path, blocks already cut stay.
TEST_F(Uploads, RecropsEveryExamineeAndStopsAtAFailedBlock) {
    CParam::CLIP = 1;
    for (const std::string k : {"26070001", "26070003"}) {
        WritePage(PagePath(k, 1));
        WritePage(PagePath(k, 2));
        WriteFile(BlockPath(".png", k, "1"), 5, 'x');
        WriteFile(BlockPath(".jpg", k, "2"), 5, 'x');
    }
    CScanView* view = OpenWithRows();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDOK, "请要重新裁切的考生!");
    view->SendCommand(32816);
    driver.ExpectMessageBox(ui::IDNO, "确实要重新裁切所有考生吗?");
    view->SendCommand(32817);
    EXPECT_EQ(fs::file_size(BlockPath(".png", "26070001", "1")), 5u);

    driver.ExpectMessageBox(ui::IDYES, "确实要重新裁切所有考生吗?");
    driver.ExpectMessageBox(ui::IDOK, "裁切所有考生完成");
    view->SendCommand(32817);
    for (const std::string k : {"26070001", "26070003"}) {
        const cv::Mat block = cv::imread(BlockPath(".png", k, "1"), cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(block.empty()) << k;
        EXPECT_EQ(block.cols, 51); // the rectangle (10, 10)-(60, 40), both corners inside
        EXPECT_EQ(block.rows, 31);
        EXPECT_LT(block.at<unsigned char>(15, 15), 128); // the dark square, cut from page 1
        EXPECT_FALSE(cv::imread(BlockPath(".jpg", k, "2")).empty()) << k;
    }
    EXPECT_FALSE(fs::exists(BlockPath(".png", "26070002", "1")));

    // The third examinee's folder is read-only: the first examinee's blocks are cut, then the run stops.
    for (const std::string k : {"26070001", "26070003"})
        WriteFile(BlockPath(".png", k, "1"), 5, 'x');
    const std::string locked = fs::path(BlockPath(".png", "26070003", "1")).parent_path();
    fs::permissions(locked, fs::perms(0555));
    {
        NoPermissionOverride asUser;
        driver.ExpectMessageBox(ui::IDYES);
        driver.ExpectMessageBox(ui::IDOK, "保存裁切块出错，\n路径:" + BlockPath(".png", "26070003", "1"));
        view->SendCommand(32817);
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_GT(fs::file_size(BlockPath(".png", "26070001", "1")), 5u);
    EXPECT_EQ(fs::file_size(BlockPath(".png", "26070003", "1")), 5u);

    UiTestInput::ClickRow(view->GetDlgItem(1034), 2);
    driver.ExpectMessageBox(ui::IDYES, "确实要重新裁切所选考生吗?");
    driver.ExpectMessageBox(ui::IDOK, "裁切所选考生完成");
    view->SendCommand(32816);
    EXPECT_GT(fs::file_size(BlockPath(".png", "26070003", "1")), 5u);
}

} // namespace
