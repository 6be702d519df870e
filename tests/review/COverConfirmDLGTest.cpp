/*
 * Tests the dialog that sets a newly scanned sheet beside the one already stored for the same
 * page, where the user can correct either side, accept, or end the whole run. Prepare gives both
 * sides the same valid data, so a test changes just the field it is about. On OK the dialog asks
 * its owner object about rooms, pages and examinees, and puts the name of the side before the
 * owner's message. A stored picture absent from disk is fetched from the server and written to
 * disk. After DoModal, m_result is 1 for accepted and -1 for left or aborted.
 */
#include "review/COverConfirmDLG.h"

#include "ReviewInput.h"
#include "ReviewServerFixture.h"
#include "TestOwner.h"
#include "common/CUtils.h"
#include "review/CPageOmr.h"
#include "review/StopCorrection.h"
#include "tests/peers/server/WireFields.h"

#include <QTreeWidget>

#include <functional>

namespace {

using Ids = COverConfirmDLG;
using Driver = ui::UiTestDriver;

// Both sides start from the same Sheet, and StoredPath builds the path the dialog is given, so
// file checks and dialog agree on the location.
class OverConfirm : public ReviewServerTest {
protected:
    OMR Sheet() const {
        OMR omr;
        omr.page = "1";
        omr.ksh = "K1";
        omr.ksh2 = "K1";
        omr.ssh = "12";
        omr.kgstr = "S#1-3:A,B,C|";
        return omr;
    }
    // The key is a file name part here, which is why the dialog must refuse a key that could lead
    // out of the folder.
    std::string StoredPath(const std::string& key, const std::string& page) const {
        return CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, 9, "01", key, page);
    }
    // A dialog as a screen sets it up; the stored sheet's image exists unless said otherwise.
    void Prepare(COverConfirmDLG& dlg, TestOwner& owner, bool storedImage = true) {
        dlg.m_owner = &owner;
        dlg.SetCurrentOmr(Sheet());
        dlg.m_pageGroups = {{"1", {"S#1-3"}}, {"2", {}}};
        dlg.m_message = "该考生此页已经扫描";
        dlg.m_kindNames = {"不是异常卷", "缺页"};
        dlg.SetStoredOmr(Sheet());
        dlg.m_storedImagePath = StoredPath("K1", "1");
        if (storedImage) {
            std::string error;
            auto jpeg = Jpeg(90);
            ASSERT_EQ(CUtils::SaveBufferToFile(error, dlg.m_storedImagePath, jpeg.data(), jpeg.size()), 1);
        }
    }
    // Leaving without accepting asks for confirmation, so the box has to be expected before the
    // button is pressed.
    static void Close(ui::UiDialog& d) {
        Driver::Instance().ExpectMessageBox(ui::IDYES, "确实要不做检正退出吗?");
        d.PressButton(ui::IDCANCEL);
    }
};

TEST_F(OverConfirm, ChecksOfBothSidesWithTheirPrefixes) {
    // One row per check: the texts typed over valid data, the message OK should then raise, and
    // the edit that should get the focus.
    struct Case {
        const char* what;
        bool roomOwner;
        std::vector<std::pair<int, std::string>> typed;
        std::string message; // empty: accepted
        int answer;          // of the message box
        int focus;           // edit that gets the focus, 0 none
    };
    // Messages about the new sheet and the stored one differ by their prefix. In the examinee row
    // the bad text goes into 1150 but the focus lands on 1152. In the row on a page without
    // groups, the stored page becomes 2 while the answers of page 1 remain.
    const Case cases[] = {
        {"room", true, {{1148, "13"}}, "当前试卷的试室号必须为12", ui::IDOK, 1148},
        {"no room check on a site", false, {{1148, "13"}, {1143, "14"}}, "", 0, 0},
        {"stored page", true, {{1144, "9"}}, "原有试卷的页码非法,必须在0到3间", ui::IDOK, 1144},
        {"examinee", false, {{1150, "K9"}}, "当前试卷的考生号不存在!", ui::IDOK, 1152},
        {"answers on a page without groups",
         true,
         {{1144, "2"}},
         "原有试卷的本页没有客观答案，你却输入了客观答案，且确认页码是否正确",
         ui::IDOK,
         0},
        {"no answers, and No",
         true,
         {{1151, ""}},
         "当前试卷的你没有输入客观答案,该图片确认没有填涂客观答案吗?",
         ui::IDNO,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Owner and dialog are built anew for each row, so no text or count carries over. The
        // owner's messages have no prefix; the dialog adds it.
        TestOwner owner(c.roomOwner);
        owner.rooms = {{"13", "试室号必须为12"}, {"14", "试室号必须为12"}};
        owner.pages = {{"9", "页码非法,必须在0到3间"}};
        owner.examinees = {{{"K9", ""}, "考生号不存在!"}};
        COverConfirmDLG dlg;
        Prepare(dlg, owner);
        Driver::Instance().ExpectDialog(Ids::IDD, [&c](ui::UiDialog& d) {
            for (const auto& [id, text] : c.typed)
                d.SetDlgItemText(id, text);
            // An accepted row expects no box; OK closes the dialog at once, so nothing is left to
            // check inside.
            if (!c.message.empty())
                Driver::Instance().ExpectMessageBox(c.answer, c.message);
            d.PressButton(ui::IDOK);
            if (c.message.empty())
                return;
            // A refused OK must leave the dialog running, and Close then ends it, or DoModal would
            // not return.
            EXPECT_TRUE(d.IsModalRunning());
            if (c.focus != 0) {
                EXPECT_EQ(d.Widget()->focusWidget(), d.GetDlgItem(c.focus).Widget());
            }
            Close(d);
        });
        dlg.DoModal();
        EXPECT_EQ(dlg.m_result, c.message.empty() ? 1 : -1);
        if (!c.roomOwner) {
            // An owner that does not own rooms must not even be asked, which is stronger than
            // ignoring its answer.
            EXPECT_EQ(owner.roomChecks, 0);
        }
    }
}

TEST_F(OverConfirm, FieldsFollowTheSeatFlagAndTheKindList) {
    TestOwner owner;
    COverConfirmDLG dlg;
    Prepare(dlg, owner);
    OMR seated = Sheet();
    seated.zwh = "7";
    // Replaces the new sheet set by Prepare; the stored side keeps its data without a seat.
    dlg.SetCurrentOmr(seated);
    dlg.m_bySeat = 1;
    Driver::Instance().ExpectDialog(Ids::IDD, [](ui::UiDialog& d) {
        // With m_bySeat set, the examinee number K1 stays hidden and the seat is shown in its
        // place.
        EXPECT_EQ(d.GetDlgItemText(1150), "");
        EXPECT_EQ(d.GetDlgItemText(1152), "7");
        EXPECT_EQ(d.GetDlgItemText(1153), "");
        EXPECT_FALSE(d.GetDlgItem(1151).IsWindowEnabled());
        EXPECT_EQ(d.GetDlgItemText(1206), "不是异常卷");
        EXPECT_EQ(d.GetDlgItem(1207).GetCount(), 2);
        EXPECT_EQ(d.GetDlgItemText(1092), "该考生此页已经扫描");
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_storedImageShown, 1);
    EXPECT_EQ(dlg.m_currentTexts.seat, "7");
}

TEST_F(OverConfirm, AMissingStoredImageComesFromTheServerAsPagesOneToThree) {
    // The reply holds a result, a text, the number of files and then the files in page order.
    server->Script("/syxxcenter",
                   peers::Reply().Int(1).Text("").Int(3).File(Jpeg(10)).File(Jpeg(20)).File(Jpeg(30)));
    TestOwner owner;
    COverConfirmDLG dlg;
    Prepare(dlg, owner, false);
    Driver::Instance().ExpectDialog(Ids::IDD, [&dlg](ui::UiDialog& d) {
        EXPECT_NE(dlg.m_storedView.GetImage(), nullptr);
        Shoot(d, "review_153_over_confirm");
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_storedImageShown, 1);
    // All three pages are written, though the dialog was opened for page 1 alone.
    for (const char* page : {"1", "2", "3"})
        EXPECT_TRUE(std::filesystem::exists(StoredPath("K1", page))) << page;
    EXPECT_EQ(server->Requests("/syxxcenter").at(0).fields()->Texts(),
              (std::vector<std::string>{"4", "9", "01", "K1"}));
}

TEST_F(OverConfirm, AStoredKeyThatIsNoFileNameWritesNothing) {
    // The server is ready to send a picture, so the empty request list below shows that the dialog
    // never asked, not that the server failed.
    server->Script("/syxxcenter", peers::Reply().Int(1).Text("").Int(1).File(Jpeg(10)));
    TestOwner owner;
    COverConfirmDLG dlg;
    Prepare(dlg, owner, false);
    OMR stored = Sheet();
    // Only ksh2 changes and ksh stays K1, so this shows that ksh2 is the key used for the file
    // name.
    stored.ksh2 = "../x";
    dlg.SetStoredOmr(stored);
    Driver::Instance().ExpectMessageBox(ui::IDOK, "考生号不能用作文件名:../x");
    Driver::Instance().ExpectDialog(Ids::IDD, [](ui::UiDialog& d) { d.PressButton(ui::IDOK); });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    // The bad key costs only the picture: the dialog still opens and can be accepted.
    EXPECT_EQ(dlg.m_storedImageShown, 0);
    EXPECT_TRUE(server->Requests("/syxxcenter").empty());
    EXPECT_EQ(FilesUnder(root), 0);
}

TEST_F(OverConfirm, AbortEndsTheRunAndNameSearchNeedsAName) {
    // The flag is a global shared with other tests, so it is cleared before the run and again at
    // the end.
    g_stopCorrection = 0;
    TestOwner owner;
    owner.user.rights = "000000000"; // cannot accept, may still end the run
    COverConfirmDLG dlg;
    Prepare(dlg, owner);
    Driver::Instance().ExpectDialog(Ids::IDD, [](ui::UiDialog& d) {
        Driver::Instance().ExpectMessageBox(ui::IDOK, "您没有权限手工修改客观答案");
        d.PressButton(ui::IDOK);
        Driver::Instance().ExpectMessageBox(ui::IDOK, "请输入要查找的姓名");
        d.PressButton(Ids::IDC_FIND);
        // No must leave both the dialog and the flag alone; only Yes closes it with IDCANCEL and
        // sets the flag.
        Driver::Instance().ExpectMessageBox(ui::IDNO, "确实要终止整个处理过程吗?");
        d.PressButton(Ids::IDC_ABORT);
        EXPECT_TRUE(d.IsModalRunning());
        Driver::Instance().ExpectMessageBox(ui::IDYES, "确实要终止整个处理过程吗?");
        d.PressButton(Ids::IDC_ABORT);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.m_result, -1);
    EXPECT_EQ(g_stopCorrection, 1);
    g_stopCorrection = 0;
}

TEST_F(OverConfirm, EditingOneSideRunsThePageEditorOnThatSide) {
    TestOwner owner;
    COverConfirmDLG dlg;
    Prepare(dlg, owner);
    Driver::Instance().ExpectDialog(Ids::IDD, [](ui::UiDialog& d) {
        // The page editor opens inside the press of the edit button, so its steps are expected
        // first.
        Driver::Instance().ExpectDialog(179, [](ui::UiDialog& editor) {
            auto& p = static_cast<CPageOmr&>(editor);
            EXPECT_EQ(p.m_list.GetItemText(0, 1), "A,B,C");
            EXPECT_NE(p.m_view.GetImage(), nullptr); // a copy of the stored side's image
            EditAnswers(p.m_list, 0, "C,C,C");
            editor.PressButton(CPageOmr::IDC_SAVE);
        });
        d.PressButton(Ids::IDC_EDIT_STORED);
        // The saved text returns to the stored side's box, while the new sheet's box keeps its
        // answers.
        EXPECT_EQ(d.GetDlgItemText(1146), "S#1-3:C,C,C|");
        EXPECT_EQ(d.GetDlgItemText(1151), "S#1-3:A,B,C|");
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_storedTexts.answers, "S#1-3:C,C,C|");
}

} // namespace
