/*
 * Checks two dialogs: one lets the user choose between two recognition records or reject both, the
 * other asks for a room number. The first runs modally, so its checks sit in a handler registered
 * before DoModal, and the choice is fetched with GetResult afterwards. The second is created
 * modeless and driven directly, with its outcome read from m_code and m_room.
 */
#include "review/CImportDlg.h"
#include "review/CheckResultDlg.h"

#include "ReviewInput.h"
#include "tests/app/AppTestFixture.h"

#include <QListWidget>
#include <QTest>

namespace {

// The AB value is "B" because a default record has "A"; that lets the tests tell a handed-over
// record from a default one.
OMR Record(const std::string& msg, const std::string& answers, const std::string& ksh) {
    OMR r;
    r.msg = msg;
    r.kgstr = answers;
    r.ksh = ksh;
    r.page = "1";
    r.ab = "B";
    return r;
}

TEST_F(AppTest, CheckResultDlgHandsBackTheChosenRecord) {
    const OMR before = Record("", "S#1-3:A,B,C|", "26010101"),
              after = Record("识别失败", "S#1-3:A,B,D|", "26010102");
    struct Case {
        int radio;
        std::string ksh, msg, answers;
    };
    // Radio 0 stands for pressing no radio, which yields the first record; 1080 yields the second.
    // 1081 rejects both and yields a default record that carries only a message.
    for (const Case& c :
         {Case{0, "26010101", "", "S#1-3:A,B,C|"}, Case{1080, "26010102", "识别失败", "S#1-3:A,B,D|"},
          Case{1081, "", "结果都错误!", ""}}) {
        CheckResultDlg dlg;
        dlg.SetResults(before, after);
        ui::UiTestDriver::Instance().ExpectDialog(CheckResultDlg::IDD, [&](ui::UiDialog& d) {
            auto* left = qobject_cast<QListWidget*>(d.GetDlgItem(CheckResultDlg::IDC_BEFORE).Widget());
            auto* right = qobject_cast<QListWidget*>(d.GetDlgItem(CheckResultDlg::IDC_AFTER).Widget());
            ASSERT_EQ(left->count(), 7);
            EXPECT_EQ(left->item(3)->text().toStdString(), "    考生号:  26010101");
            EXPECT_EQ(right->item(0)->text().toStdString(), "错误信息:  识别失败");
            EXPECT_EQ(right->item(1)->text().toStdString(), "        AB卡:  B");
            // The first radio is chosen from the start.
            if (c.radio != 0)
                d.PressButton(c.radio);
            if (c.radio == 1081)
                Shoot(d, "dialog-145");
            d.PressButton(CheckResultDlg::IDC_CONFIRM);
        });
        EXPECT_EQ(dlg.DoModal(), ui::IDOK);
        const OMR got = dlg.GetResult();
        EXPECT_EQ(got.ksh, c.ksh) << c.radio;
        EXPECT_EQ(got.msg, c.msg) << c.radio;
        EXPECT_EQ(got.kgstr, c.answers) << c.radio;
        if (c.radio == 1081) { // the default record otherwise
            EXPECT_EQ(got.ab, "A");
            EXPECT_EQ(got.qkflag, "0");
            EXPECT_EQ(got.status, 0);
        }
    }
}

// Choosing a radio is not enough: without the confirm button the result stays the default record,
// so its AB value is "A" although both records hold "B".
TEST_F(AppTest, CheckResultDlgClosedWithEscapeKeepsTheRecordAndScrollsByCodePageBytes) {
    CheckResultDlg dlg;
    dlg.SetResults(Record("", "", ""), Record("识别S#1-5失败:涂多了", "A,B", ""));
    EXPECT_EQ(CheckResultDlg::HorizontalExtent(dlg.m_resultBefore), 0);
    // The width is 8 for each code page byte of the longest text: seven Chinese characters at 2
    // bytes and six ASCII characters at 1 make 20, so 160. Counting UTF-8 bytes would give 27.
    EXPECT_EQ(CheckResultDlg::HorizontalExtent(dlg.m_resultAfter), 8 * 20);
    ui::UiTestDriver::Instance().ExpectDialog(CheckResultDlg::IDD, [](ui::UiDialog& d) {
        d.PressButton(1080);
        QTest::keyClick(d.Widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.GetResult().msg, "");
    EXPECT_EQ(dlg.GetResult().ab, "A");
}

// The room text is not trimmed: three spaces are accepted and come back unchanged in m_room.
TEST_F(AppTest, ImportDlgRefusesOnlyAnEmptyRoom) {
    QWidget owner;
    owner.show();
    for (const std::string room : {"   ", "12"}) {
        CImportDlg dlg;
        dlg.SetSubject("01.语文");
        ASSERT_TRUE(dlg.Create(&owner));
        dlg.ShowWindow(true);
        ui::UiDialog* shown = ui::UiTestInput::FindDialog(CImportDlg::IDD);
        ASSERT_EQ(shown, &dlg);
        EXPECT_EQ(dlg.GetDlgItemText(CImportDlg::IDC_SUBJECT), "01.语文");
        EXPECT_FALSE(dlg.GetDlgItem(CImportDlg::IDC_SUBJECT).IsWindowEnabled());
        ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "试室号不能为空!");
        dlg.PressButton(ui::IDOK);
        EXPECT_EQ(ui::UiTestInput::FindDialog(CImportDlg::IDD), &dlg); // still open
        // m_code is 7 while no OK has been accepted, and turns to 1 only with an accepted one.
        EXPECT_EQ(dlg.m_code, 7);
        ui::UiTestInput::TypeText(dlg.GetDlgItem(CImportDlg::IDC_ROOM), room);
        if (room == "12")
            Shoot(dlg, "dialog-151");
        dlg.PressButton(ui::IDOK);
        EXPECT_EQ(dlg.m_code, 1);
        EXPECT_EQ(dlg.m_room, room);
        EXPECT_EQ(ui::UiTestInput::FindDialog(CImportDlg::IDD), nullptr);
        dlg.DestroyWindow();
        EXPECT_FALSE(dlg.IsWindow());
    }
}

TEST_F(AppTest, ImportDlgCancelReportsSevenAfterARefusedOk) {
    QWidget owner;
    owner.show();
    CImportDlg dlg;
    ASSERT_TRUE(dlg.Create(&owner));
    dlg.ShowWindow(true);
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "试室号不能为空!");
    dlg.PressButton(ui::IDOK);
    dlg.PressButton(ui::IDCANCEL);
    // 7 is also the value while the dialog is still open, so the search below is needed to show
    // that Cancel closed it.
    EXPECT_EQ(dlg.m_code, 7);
    EXPECT_EQ(ui::UiTestInput::FindDialog(CImportDlg::IDD), nullptr);
}

} // namespace
