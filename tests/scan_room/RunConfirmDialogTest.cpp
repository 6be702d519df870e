/*
 * Checks the dialogs that close a scanning run, and the rules behind them, by driving the real
 * widgets through the test driver. Most cases are table rows that pair an act, a button press or
 * some keys, with the choice the dialog must leave in m_nChoice. The act is handed to ExpectDialog
 * before DoModal, because DoModal does not return until the act has closed the dialog. Answers to
 * message boxes are likewise queued before the key or button that raises them.
 */
#include "scan_room/CBatchscanKcConfirmDlg.h"
#include "scan_room/CBatscanComfirmDlg.h"
#include "scan_room/CBatscanSsConfirmDlg.h"
#include "scan_room/RunConfirmRules.h"

#include "ScanRoomDialogFixture.h"
#include "platform/ui/UiIds.h"

#include <QTest>

#include <functional>

namespace {

using Act = std::function<void(ui::UiDialog&, ui::UiTestDriver&)>;

// The key goes to the dialog widget itself and not to the focused child, so a case does not depend
// on which control has the focus.
void Key(ui::UiDialog& d, Qt::Key key) {
    QTest::keyPress(d.Widget(), key);
    QTest::keyRelease(d.Widget(), key);
}
Act Press(int id) {
    return [id](ui::UiDialog& d, ui::UiTestDriver&) { d.PressButton(id); };
}
// The list is captured by value because the Act sits in a case table and runs after this call has
// returned. Posted commands are run after each key, so a question or a close caused by one key has
// taken effect before the next key is sent.
Act Keys(std::vector<Qt::Key> keys) {
    return [keys](ui::UiDialog& d, ui::UiTestDriver&) {
        for (auto key : keys) {
            Key(d, key);
            ScanRoomDialogTest::RunPosted();
        }
    };
}

TEST(RunConfirmRules, KeysQuestionFocusAndMark) {
    // The commands stand in the order F2, F3, F4, F8. A key outside these, here F5 and Return,
    // gives 0 for no command.
    const RunDialogKeys keys{1002, 1364, 1024, 1033};
    EXPECT_EQ(RunDialogKeyCommand(keys, ui::VK_F2), 1002);
    EXPECT_EQ(RunDialogKeyCommand(keys, ui::VK_F3), 1364);
    EXPECT_EQ(RunDialogKeyCommand(keys, ui::VK_F4), 1024);
    EXPECT_EQ(RunDialogKeyCommand(keys, ui::VK_F8), 1033);
    EXPECT_EQ(RunDialogKeyCommand(keys, ui::VK_F5), 0);
    EXPECT_EQ(RunDialogKeyCommand(keys, ui::VK_RETURN), 0);

    // Equal counts are saved without a question; 1 against 2 must ask.
    EXPECT_FALSE(RunSaveNeedsQuestion(3, 3));
    EXPECT_TRUE(RunSaveNeedsQuestion(1, 2));
    EXPECT_EQ(
        RunSaveQuestion(1, 2),
        "  识别错误的图片数:1,\r\n识别完成缺的图片数:2,\r\n估计缺扫描的图片数:1,\r\n\r\n确实要保存吗？");
    // The 31 bytes are the whole first line in UTF-8: 2 spaces, 8 characters of 3 bytes, 3 bytes
    // for the colon, digit and comma, and 2 for the line break.
    EXPECT_EQ(RunSaveQuestion(0, 2).substr(0, 31), "  识别错误的图片数:0,\r\n");
    // The estimate is the second count less the first, 60 - 59 = 1. It is not held at zero: 1 - 3
    // is shown as -2.
    EXPECT_NE(RunSaveQuestion(59, 60).find("估计缺扫描的图片数:1,"), std::string::npos);
    EXPECT_NE(RunSaveQuestion(3, 1).find("估计缺扫描的图片数:-2,"), std::string::npos);

    struct Focus {
        int unrecognised, errors, id;
    };
    // The focus stays on save (1024) as long as the unrecognised pages do not outnumber the
    // errors; 4 against 3 moves it to scan on (1002).
    for (auto [unrecognised, errors, id] :
         {Focus{0, 0, 1024}, Focus{0, 3, 1024}, Focus{3, 3, 1024}, Focus{4, 3, 1002}})
        EXPECT_EQ(RunDialogFocusId(unrecognised, errors), id) << unrecognised << " " << errors;

    // The mark appears from the full count upwards, so a surplus page, 61 of 60, still gives OK.
    EXPECT_EQ(BatchRunMark(59, 60), "");
    EXPECT_EQ(BatchRunMark(60, 60), "OK");
    EXPECT_EQ(BatchRunMark(61, 60), "OK");
}

using RunDialogs = ScanRoomDialogTest;

// Dialog 186: the owner reads the choice, not DoModal's result.
TEST_F(RunDialogs, RoomRunChoices) {
    struct Case {
        const char* name;
        int errors, missing;
        std::vector<int> answers; // to the save question, in order
        Act act;
        int choice;
    };
    const Case cases[] = {
        {"counts agree: save closes at once", 2, 2, {}, Press(1024), 1},
        {"save and pause after Yes", 1, 3, {ui::IDYES}, Press(1364), 2},
        // The key after a function key is dropped (the layer's swallow), so the first Escape
        // after the question does nothing.
        {"No, then Escape keeps the earlier choice",
         1,
         3,
         {ui::IDNO},
         [](ui::UiDialog& d, ui::UiTestDriver&) {
             // Answering No leaves the dialog open with its choice still 0, which is what the
             // owner finds after the second Escape closes it.
             Keys({Qt::Key_F4, Qt::Key_Escape})(d, ui::UiTestDriver::Instance());
             EXPECT_TRUE(d.Widget()->isVisible());
             Keys({Qt::Key_Escape})(d, ui::UiTestDriver::Instance());
             EXPECT_FALSE(d.Widget()->isVisible());
         },
         0},
        {"scan on", 1, 3, {}, Press(1002), 3},
        {"F2 scans on", 1, 3, {}, Keys({Qt::Key_F2}), 3},
        {"F3 after Yes", 1, 3, {ui::IDYES}, Keys({Qt::Key_F3}), 2},
        {"F8 goes back", 1, 3, {}, Keys({Qt::Key_F8}), 4},
        // A held key: the repeat after a command is dropped, the next one acts again.
        {"held F4 asks every second repeat",
         1,
         3,
         {ui::IDNO, ui::IDNO},
         [](ui::UiDialog& d, ui::UiTestDriver&) {
             // Presses without a release stand for the repeats of a held key. The first asks, the
             // second is dropped and the third asks again, which uses up both No answers; button
             // 1033 then closes the dialog with 4.
             for (int i = 0; i < 3; ++i) {
                 QTest::keyPress(d.Widget(), Qt::Key_F4, Qt::NoModifier);
                 ScanRoomDialogTest::RunPosted();
             }
             d.PressButton(1033);
             ScanRoomDialogTest::RunPosted();
         },
         4},
        {"close box", 1, 3, {}, Press(ui::IDCANCEL), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBatscanComfirmDlg dialog;
        dialog.SetSummary(12, 60, 45, c.errors, c.missing, 0);
        driver.ExpectDialog(CBatscanComfirmDlg::IDD, [&](ui::UiDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1049), "12");
            EXPECT_EQ(d.GetDlgItemText(1359), "60");
            EXPECT_EQ(d.GetDlgItemText(1360), "45");
            EXPECT_EQ(d.GetDlgItemText(1362), std::to_string(c.errors));
            EXPECT_EQ(d.GetDlgItemText(1363), std::to_string(c.missing));
            // The expected text is only the end of the question, which is the same for all counts,
            // so one string serves every row.
            for (int answer : c.answers)
                driver.ExpectMessageBox(answer, "确实要保存吗？");
            c.act(d, driver);
        });
        dialog.DoModal();
        EXPECT_EQ(dialog.m_nChoice, c.choice);
        // An answer that was queued but never asked for would still be pending here. Checking and
        // resetting inside the loop ties the failure to this case's trace and keeps the leftover
        // from answering the next case.
        EXPECT_EQ(driver.Pending(), 0u);
        driver.VerifyAndReset();
    }
}

TEST_F(RunDialogs, RoomRunQuestionAndLook) {
    CBatscanComfirmDlg dialog;
    dialog.SetSummary(12, 59, 30, 0, 1, 30);
    driver.ExpectDialog(CBatscanComfirmDlg::IDD, [&](ui::UiDialog& d) {
        // With 0 errors and 1 missing page the full question must be the one RunSaveQuestion
        // builds from the same two counts.
        driver.ExpectMessageBox(ui::IDYES, RunSaveQuestion(0, 1));
        EXPECT_EQ(d.Caption(), "批量扫描识别完成确认");
        // More missing pages than errors, 1 against 0, puts the initial focus on scan on instead
        // of save.
        EXPECT_EQ(d.Widget()->focusWidget(), d.GetDlgItem(1002).Widget());
        Shoot(d, "186");
        d.PressButton(1024);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(dialog.m_nChoice, 1);
}

// Dialog 181: no question; F8 and Escape give -1; the mark says whether the room is complete.
TEST_F(RunDialogs, BatchRoomRun) {
    struct Case {
        const char* name;
        int total, roomImages;
        Act act;
        int choice;
        const char* mark;
    };
    const Case cases[] = {
        {"F4 saves and scans on", 60, 60, Keys({Qt::Key_F4}), 1, "OK"},
        {"F3 saves and pauses", 61, 60, Keys({Qt::Key_F3}), 2, "OK"},
        {"F2 scans on", 59, 60, Keys({Qt::Key_F2}), 3, ""},
        {"button scans on", 59, 60, Press(1454), 3, ""},
        {"F8 goes back", 59, 60, Keys({Qt::Key_F8}), -1, ""},
        {"Escape", 59, 60, Keys({Qt::Key_Escape}), -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBatscanSsConfirmDlg dialog;
        // The owner fills the members directly before DoModal; the dialog turns them into control
        // texts when it opens, and the handler below reads those.
        dialog.m_nImages = 4;
        dialog.m_nTotal = c.total;
        dialog.m_nSpeed = 20;
        dialog.m_nRoom = 12;
        dialog.m_nRoomImages = c.roomImages;
        driver.ExpectDialog(CBatscanSsConfirmDlg::IDD, [&](ui::UiDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1342), c.mark);
            EXPECT_EQ(d.GetDlgItemText(1341), std::to_string(c.total));
            EXPECT_EQ(d.GetDlgItemText(1340), std::to_string(c.roomImages));
            if (std::string(c.mark) == "OK")
                Shoot(d, "181");
            c.act(d, driver);
        });
        dialog.DoModal();
        EXPECT_EQ(dialog.m_nChoice, c.choice);
    }
}

// Dialog 194: the summary as texts; every key press acts, without a question.
TEST_F(RunDialogs, SiteBatchRun) {
    struct Case {
        const char* name;
        Act act;
        int choice;
    };
    const Case cases[] = {
        {"F4", Keys({Qt::Key_F4}), 1}, {"F3", Keys({Qt::Key_F3}), 2},         {"F2", Keys({Qt::Key_F2}), 3},
        {"F8", Keys({Qt::Key_F8}), 4}, {"Escape", Keys({Qt::Key_Escape}), 0}, {"save button", Press(1364), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBatchscanKcConfirmDlg dialog;
        dialog.SetSummary("第一中学考点", 120, 55, 58, 3);
        driver.ExpectDialog(CBatchscanKcConfirmDlg::IDD, [&](ui::UiDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1374), "第一中学考点");
            EXPECT_EQ(d.GetDlgItemText(1359), "120");
            EXPECT_EQ(d.GetDlgItemText(1360), "55");
            EXPECT_EQ(d.GetDlgItemText(1014), "58");
            EXPECT_EQ(d.GetDlgItemText(1362), "3");
            // Only the F4 row has choice 1, so the picture is taken once.
            if (c.choice == 1)
                Shoot(d, "194");
            c.act(d, driver);
        });
        dialog.DoModal();
        EXPECT_EQ(dialog.m_nChoice, c.choice);
    }
}

} // namespace
