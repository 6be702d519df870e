/*
 * Drives the answer-sheet dialog through its page list, answer rows and exit buttons, and checks
 * the answer string and result codes it leaves behind. The tests share one dialog object: Open
 * fills it, a handler is registered with the driver, and DoModal then runs that handler while the
 * dialog is up. The registration has to come first because DoModal does not return until the
 * handler has closed the dialog. The members of the dialog are read again afterwards to see what
 * was kept.
 */
#include "review/CViewOMRDlg.h"

#include "ReviewInput.h"
#include "ReviewServerFixture.h"
#include "common/CUtils.h"

#include <QTest>
#include <QTreeWidget>

namespace {

using Driver = ui::UiTestDriver;

class ViewOmr : public ReviewServerTest {
protected:
    // The answer string has a section for page 1 only, while the page map also gives page 2 the
    // questions S#4-5, so tests can start from a page without answers. The rights are set to all
    // ones here; a test that needs a refusal must overwrite them after this call.
    void Open(int firstPage, std::vector<CClips> clips = {}) {
        dlg.SetExaminee(9, "01", "0001", "K1", "张三", "{1}S#1-3:A,B,C|{1}", "B", "1", "", 3,
                        std::move(clips), {{"1", {"S#1-3"}}, {"2", {"S#4-5"}}}, firstPage);
        dlg.m_user.rights = "111111111";
    }
    void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
        std::string error;
        ASSERT_EQ(CUtils::SaveBufferToFile(error, path, bytes.data(), bytes.size()), 1) << error;
    }
    std::string PagePath(const std::string& page) {
        return CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, 9, "01", "K1", page);
    }
    // The cast is unchecked, so it may be used only in handlers registered for CViewOMRDlg::IDD.
    static CViewOMRDlg& As(ui::UiDialog& d) { return static_cast<CViewOMRDlg&>(d); }
    // Clicks the row as a user would, so the dialog can still refuse the change. Rows count from
    // 0: index 1 is page 2, and a clip comes after the three page entries, at index 3.
    static void Pick(CViewOMRDlg& v, int index) {
        ui::UiTestInput::ClickRow(v.GetDlgItem(CViewOMRDlg::IDC_FILES), index);
    }

    CViewOMRDlg dlg;
};

// Only page 1 gets an image file. Saving from page 2 must leave section 1 untouched and append a
// new one, with the page marker at both ends: {2}S#4-5:D,E|{2}.
TEST_F(ViewOmr, EditingAPageWithoutASectionAddsItAfterTheFirst) {
    Write(PagePath("1"), Jpeg(100));
    Open(1);
    Driver::Instance().ExpectDialog(CViewOMRDlg::IDD, [](ui::UiDialog& d) {
        CViewOMRDlg& v = As(d);
        EXPECT_EQ(d.GetDlgItemText(CViewOMRDlg::IDC_AB), "B卡");
        EXPECT_EQ(d.GetDlgItemText(CViewOMRDlg::IDC_ABSENT), "缺考");
        EXPECT_NE(v.m_view.GetImage(), nullptr);
        EXPECT_EQ(v.m_list.GetItemText(0, 1), "A,B,C");
        Pick(v, 1);
        EXPECT_EQ(v.m_view.GetImage(), nullptr); // no image for page 2: the rows still show
        EXPECT_EQ(d.GetDlgItemText(CViewOMRDlg::IDC_IMAGE_BOX), "图像[第2页]");
        ASSERT_EQ(v.m_list.Widget()->topLevelItemCount(), 1);
        EXPECT_EQ(v.m_list.GetItemText(0, 0), "单选4-5");
        EditAnswers(v.m_list, 0, "D,E");
        Shoot(d, "review_182_view_omr");
        d.PressButton(CViewOMRDlg::IDC_SAVE_EXIT);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_result, 1);
    EXPECT_EQ(dlg.m_answers, "{1}S#1-3:A,B,C|{1}{2}S#4-5:D,E|{2}");
}

// S#1-3 needs three answers, so "A,B" is refused with a count of 2 against 3. The refusal must
// undo the list selection as well as keep the page, or the list would name a page that is not
// shown.
TEST_F(ViewOmr, ARefusedRowKeepsThePageUntilItIsMendedAndChosenAgain) {
    Open(1);
    Driver::Instance().ExpectDialog(CViewOMRDlg::IDD, [](ui::UiDialog& d) {
        CViewOMRDlg& v = As(d);
        ui::UiWnd files = d.GetDlgItem(CViewOMRDlg::IDC_FILES);
        EditAnswers(v.m_list, 0, "A,B");
        // Expected only after the edit, because the count is checked when the page is left and not
        // when the row is typed.
        Driver::Instance().ExpectMessageBox(ui::IDOK, "单选1-3\n定义的题目数有: 3  \n但识别结果数是: 2  ");
        Pick(v, 1);
        EXPECT_EQ(v.m_currentPage, "1");
        EXPECT_EQ(d.GetDlgItemText(CViewOMRDlg::IDC_IMAGE_BOX), "图像[第1页]");
        EXPECT_EQ(files.GetCurSel(), 0);
        ASSERT_NE(v.m_list.Editor(), nullptr);
        EXPECT_TRUE(v.m_list.Editor()->isVisible());
        ui::UiTestInput::TypeText(ui::UiWnd(v.m_list.Editor()), "A,B,D");
        QTest::keyClick(v.m_list.Editor(), Qt::Key_Return);
        Pick(v, 1);
        EXPECT_EQ(v.m_currentPage, "2");
        EXPECT_EQ(files.GetCurSel(), 1);
        // The mended row is already in m_answers once the page changes, before any save button is
        // pressed.
        EXPECT_EQ(v.m_answers, "{1}S#1-3:A,B,D|{1}");
        d.PressButton(CViewOMRDlg::IDC_NO_SAVE_EXIT);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
}

// The clip names its type ".PNG" but the file is stored with ".png", which differ on a
// case-sensitive file system. The list label is built from the clip's fields: dth "3大题第9", page 2
// and block 4 give "3大题第9大题第2页第4块".
TEST_F(ViewOmr, ABlockTypeInCapitalsLoadsTheLowerCaseFile) {
    CClips clip;
    clip.dth = "3大题第9";
    clip.pageno = 2;
    clip.kno = 4;
    clip.fntype = ".PNG";
    std::vector<unsigned char> png;
    cv::imencode(".png", cv::Mat(12, 16, CV_8UC1, cv::Scalar(50)), png);
    Write(CUtils::GetCardImageFolder(CParam::PICDIR, 9, "01", "K1", 1) + "/" +
              CUtils::MakeImageFileName(9, "01", ".png", "K1", clip.dth, clip.kno),
          png);
    Open(1, {clip});
    Driver::Instance().ExpectDialog(CViewOMRDlg::IDD, [](ui::UiDialog& d) {
        CViewOMRDlg& v = As(d);
        EXPECT_EQ(d.GetDlgItem(CViewOMRDlg::IDC_FILES).GetLBText(3), "3大题第9大题第2页第4块");
        Pick(v, 3);
        ASSERT_NE(v.m_view.GetImage(), nullptr);
        EXPECT_EQ(v.m_view.GetImage()->getMat().cols, 16);
        // A clip shows its image without answer rows, yet the current page still follows the
        // clip's pageno.
        EXPECT_EQ(v.m_list.Widget()->topLevelItemCount(), 0);
        EXPECT_EQ(v.m_currentPage, "2");
        d.PressButton(CViewOMRDlg::IDC_NO_SAVE_EXIT);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.m_result, 2);
}

TEST_F(ViewOmr, ScrambledPagesAreShownWithoutAClearCopyOnDisk) {
    CParam::securityImage = 1;
    std::vector<unsigned char> jpeg = Jpeg(120, 24, 18);
    std::string key = CUtils::MakeScrambleKey("K1");
    // The leading bytes stay as they are; the XOR starts with the first JPEG byte at key position
    // 0 and repeats the key.
    std::vector<unsigned char> file = {'[', 'q', 'v', ']', 2, 'K', '1'};
    for (std::size_t i = 0; i < jpeg.size(); ++i)
        file.push_back(jpeg[i] ^ static_cast<unsigned char>(key[i % key.size()]));
    Write(PagePath("1"), file);
    Open(1);
    Driver::Instance().ExpectDialog(CViewOMRDlg::IDD, [](ui::UiDialog& d) {
        CViewOMRDlg& v = As(d);
        ASSERT_NE(v.m_view.GetImage(), nullptr);
        EXPECT_EQ(v.m_view.GetImage()->getMat().cols, 24);
        d.PressButton(CViewOMRDlg::IDC_NO_SAVE_EXIT);
    });
    dlg.DoModal();
    EXPECT_EQ(FilesUnder(root), 1);
    // rfind with position 0 can match only at the start of the name, so this tests for the prefix.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().rfind("securitytemp", 0), std::string::npos);
}

TEST_F(ViewOmr, WithoutRightNineF5KeepsTheDialogOpenAndAFirstPageBeyondThePaperShowsNothing) {
    Open(5);
    dlg.m_user.rights = "000000000";
    Driver::Instance().ExpectDialog(CViewOMRDlg::IDD, [](ui::UiDialog& d) {
        CViewOMRDlg& v = As(d);
        EXPECT_EQ(v.m_view.GetImage(), nullptr);
        EXPECT_EQ(v.m_list.Widget()->topLevelItemCount(), 0);
        Driver::Instance().ExpectMessageBox(ui::IDOK, "您没有权限手工修改答案");
        QTest::keyClick(d.Widget(), Qt::Key_F5);
        EXPECT_TRUE(d.IsModalRunning());
        d.PressButton(CViewOMRDlg::IDC_NO_SAVE_EXIT);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    // m_f5 is 1 even though the right was refused, so it does not tell that editing was allowed.
    EXPECT_EQ(dlg.m_f5, 1);
    EXPECT_EQ(dlg.m_result, 2);
}

} // namespace
